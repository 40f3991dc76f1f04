/*
 * Writes or removes the files that register the program with a freedesktop-style desktop under the
 * user's data folder: the desktop entry, the MIME package, the thumbnailer and the SVG and
 * 256-pixel PNG icons. Builder functions give each file's text, and WriteWhole creates the folder
 * and writes the file through WriteFileAtomically. Every write is attempted even after an earlier
 * one fails, and the result is true only if all succeed. RegistrationFiles fixes the order that
 * both writing and removing index into.
 */
#include "desktop_registration.h"

#include "app_icon.h"
#include "file.h"

#include <QBuffer>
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
    // Backslashes are escaped first, so the backslashes added for the other characters are not
    // doubled again; /opt/a"b becomes "/opt/a\"b".
    quoted.replace('\\', "\\\\").replace('"', "\\\"").replace('`', "\\`").replace('$', "\\$");
    return '"' + quoted + '"';
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // encodeName gives the path in the file system's encoding; a return of 0 counts as success.
    return WriteFileAtomically(QFile::encodeName(path).constData(), bytes.constData(),
                               static_cast<std::size_t>(bytes.size())) == 0;
}

}  // namespace

QString UserDataFolder() {
    const char* configured = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used; an unset, empty or relative one falls back to
    // ~/.local/share.
    if (configured != nullptr && configured[0] == '/') return QString::fromLocal8Bit(configured);
    return QDir::homePath() + "/.local/share";
}

QStringList RegistrationFiles(const QString& dataFolder) {
    return {dataFolder + "/applications/oskerra.desktop",
            dataFolder + "/mime/packages/x-ombrina-panorama.xml",
            dataFolder + "/thumbnailers/oskerra.thumbnailer",
            dataFolder + "/icons/hicolor/scalable/apps/oskerra.svg",
            dataFolder + "/icons/hicolor/256x256/apps/oskerra.png"};
}

QString DesktopEntryText(const QString& programPath) {
    // %f lets the desktop pass one file, which ParseCommandLine takes as the file to open.
    return QString("[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Ombrina２\n"
                   "Comment=パノラマ\n"
                   "Exec=%1 %f\n"
                   "Icon=oskerra\n"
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
    // TryExec gets the bare path and Exec the quoted one. The desktop replaces %i, %o and %s with
    // the input, the output and the size, which --thumbnail receives in that order.
    return QString("[Thumbnailer Entry]\n"
                   "TryExec=%1\n"
                   "Exec=%2 --thumbnail %i %o %s\n"
                   "MimeType=%3;\n")
        .arg(programPath, QuotedProgram(programPath), kPanoramaMimeType);
}

bool WriteDesktopRegistration(const QString& dataFolder, const QString& programPath) {
    const QStringList files = RegistrationFiles(dataFolder);
    bool all = WriteWhole(files[0], DesktopEntryText(programPath).toUtf8());
    // The write comes before "&& all", so an earlier failure never skips this file.
    all = WriteWhole(files[1], MimeTypeText().toUtf8()) && all;
    all = WriteWhole(files[2], ThumbnailerText(programPath).toUtf8()) && all;
    all = WriteWhole(files[3], AppIconSvg(AppIcon::kOskerra).toUtf8()) && all;
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is rendered into memory first; within this chain a failed step skips the rest.
    all = buffer.open(QIODevice::WriteOnly) && RenderAppIcon(AppIcon::kOskerra, 256).save(&buffer, "PNG") &&
          WriteWhole(files[4], png) && all;
    return all;
}

bool RemoveDesktopRegistration(const QString& dataFolder) {
    bool all = true;
    for (const QString& file : RegistrationFiles(dataFolder))
        if (QFileInfo::exists(file) && !QFile::remove(file)) all = false;
    return all;
}

}  // namespace oskerra
