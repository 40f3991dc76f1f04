#include "desktop_registration.h"

#include "file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace oskerra {

namespace {

// Exec lines quote the program's path as the desktop entry rules ask, so a folder with spaces or
// quotes still starts the right program.
QString QuotedProgram(const QString& programPath) {
    QString quoted = programPath;
    quoted.replace('\\', "\\\\").replace('"', "\\\"").replace('`', "\\`").replace('$', "\\$");
    return '"' + quoted + '"';
}

bool WriteWhole(const QString& path, const QString& text) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    const QByteArray bytes = text.toUtf8();
    return WriteFileAtomically(QFile::encodeName(path).constData(), bytes.constData(),
                               static_cast<std::size_t>(bytes.size())) == 0;
}

}  // namespace

QString UserDataFolder() {
    const char* configured = std::getenv("XDG_DATA_HOME");
    if (configured != nullptr && configured[0] == '/') return QString::fromLocal8Bit(configured);
    return QDir::homePath() + "/.local/share";
}

QStringList RegistrationFiles(const QString& dataFolder) {
    return {dataFolder + "/applications/oskerra.desktop",
            dataFolder + "/mime/packages/x-ombrina-panorama.xml",
            dataFolder + "/thumbnailers/oskerra.thumbnailer"};
}

QString DesktopEntryText(const QString& programPath) {
    return QString("[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Ombrina２\n"
                   "Comment=パノラマ\n"
                   "Exec=%1 %f\n"
                   "Terminal=false\n"
                   "MimeType=%2;image/jpeg;image/bmp;\n"
                   "Categories=Graphics;Viewer;\n")
        .arg(QuotedProgram(programPath), kPanoramaMimeType);
}

QString MimeTypeText() {
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                   "  <mime-type type=\"%1\">\n"
                   "    <comment>ﾊﾟﾉﾗﾏ ﾌｧｲﾙ</comment>\n"
                   "    <glob pattern=\"*.pan\"/>\n"
                   "  </mime-type>\n"
                   "</mime-info>\n")
        .arg(kPanoramaMimeType);
}

QString ThumbnailerText(const QString& programPath) {
    return QString("[Thumbnailer Entry]\n"
                   "TryExec=%1\n"
                   "Exec=%2 --thumbnail %i %o %s\n"
                   "MimeType=%3;\n")
        .arg(programPath, QuotedProgram(programPath), kPanoramaMimeType);
}

bool WriteDesktopRegistration(const QString& dataFolder, const QString& programPath) {
    const QStringList files = RegistrationFiles(dataFolder);
    bool all = WriteWhole(files[0], DesktopEntryText(programPath));
    all = WriteWhole(files[1], MimeTypeText()) && all;
    all = WriteWhole(files[2], ThumbnailerText(programPath)) && all;
    return all;
}

bool RemoveDesktopRegistration(const QString& dataFolder) {
    bool all = true;
    for (const QString& file : RegistrationFiles(dataFolder))
        if (QFileInfo::exists(file) && !QFile::remove(file)) all = false;
    return all;
}

}  // namespace oskerra
