// ombrina-desktop-files OUT: the files the desktop reads about the installed programs — launcher
// entries, the .pan file type, the thumbnailer entry and the icons — written below OUT as they lie
// below share/. The texts are the ones `oskerra --regserver` writes for a single user, naming the
// programs by the names they have on PATH.
#include "app_icon.h"
#include "desktop_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

const char kViewerEntry[] =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Ombrina Viewer\n"
    "Comment=Look around in a panorama picture\n"
    "Comment[ja]=パノラマ画像を見回す\n"
    "Exec=ombrina-viewer %f\n"
    "Icon=ombrina-viewer\n"
    "Terminal=false\n"
    "MimeType=image/jpeg;\n"
    "Categories=Graphics;Viewer;\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ombrina-desktop-files OUT\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool all = Write(out + "/applications/oskerra.desktop", oskerra::DesktopEntryText("oskerra").toUtf8());
    all = Write(out + "/applications/ombrina-viewer.desktop", kViewerEntry) && all;
    all = Write(out + "/mime/packages/x-ombrina-panorama.xml", oskerra::MimeTypeText().toUtf8()) && all;
    all = Write(out + "/thumbnailers/oskerra.thumbnailer", oskerra::ThumbnailerText("oskerra").toUtf8()) && all;
    for (const oskerra::AppIcon icon : {oskerra::AppIcon::kOskerra, oskerra::AppIcon::kViewer}) {
        const QString name = oskerra::AppIconName(icon);
        all = Write(out + "/icons/hicolor/scalable/apps/" + name + ".svg", oskerra::AppIconSvg(icon).toUtf8()) && all;
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString path = QString("%1/icons/hicolor/%2x%2/apps/%3.png").arg(out).arg(size).arg(name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            all = oskerra::RenderAppIcon(icon, size).save(path, "PNG") && all;
        }
    }
    if (!all) std::fprintf(stderr, "ombrina-desktop-files: cannot write below %s\n", argv[1]);
    return all ? 0 : 1;
}
