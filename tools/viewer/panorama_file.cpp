#include "panorama_file.h"

#include <QFileInfo>

OpenedPanorama OpenPanoramaFile(const QString& path) {
    OpenedPanorama result;
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile()) {
        result.error = QString("\"%1\" does not exist or is not a file.").arg(path);
        return result;
    }
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(QFile::encodeName(path).constData()));
    if (!picture) {
        result.error = QString("\"%1\" could not be read as a picture (JPEG or BMP).").arg(name);
        return result;
    }
    result.panorama = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(picture.get()));
    if (!result.panorama)
        result.error = QString("\"%1\" is a picture, but not a panorama: its comment holds no panorama record "
                               "(IVP text). A lens photograph becomes one with \"ombrina convert PHOTO -o "
                               "PANORAMA.jpg\".")
                           .arg(name);
    return result;
}
