// ombrina-print PICTURE: the snapshot dialog of libSnapShot.so (print, copy or save one view at a
// real size) for a picture, as a program that calls the library would open it.
//   a panorama picture (its record in the comment, or a plain 2:1 equirectangular picture)
//                                   → the panorama's views
//   --lens-photo PHOTO.jpg          → a fisheye photograph converted with the library's own lens
//   --flat PICTURE                  → the picture as it is
// Ends with the dialog's end code (see snapshot.h), or 2 when the picture cannot be read.
#include "lens/lens_image.h"
#include "picture/bitmap.h"
#include "picture/ref_object.h"
#include "record/picture_panorama.h"
#include "snapshot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("ombrina-print");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Frames one view of a panorama (or a fisheye photograph, or a flat picture) on paper, and\n"
        "prints it, copies it or saves it at a real size.");
    parser.addHelpOption();
    const QCommandLineOption lensPhoto("lens-photo", "The picture is a fisheye photograph, not a panorama.");
    const QCommandLineOption flat("flat", "Print the picture as it is.");
    parser.addOption(lensPhoto);
    parser.addOption(flat);
    parser.addPositionalArgument("picture", "The picture to print.");
    parser.process(application);
    if (parser.positionalArguments().size() != 1 || (parser.isSet(lensPhoto) && parser.isSet(flat))) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    const QByteArray path = QFile::encodeName(parser.positionalArguments().front());
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(path.constData()));
    if (!picture) {
        std::fprintf(stderr, "ombrina-print: %s: not a picture that can be read\n", path.constData());
        return 2;
    }
    if (parser.isSet(flat)) return SnapShotFromRegularImage(nullptr, picture.get());
    if (parser.isSet(lensPhoto)) {
        Ref<LensImage> photo = Ref<LensImage>::Adopt(CreateLensImage(picture.get()));
        if (!photo) return 2;
        return SnapShotFromLensImage(nullptr, photo.get());
    }
    PictureRecord how = PictureRecord::kMissing;
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanoramaForPicture(picture.get(), how));
    if (!panorama) {
        std::fprintf(stderr,
                     "ombrina-print: %s: no panorama record and not a 2:1 picture; give --flat to print it as "
                     "it is, or --lens-photo for a fisheye photograph\n",
                     path.constData());
        return 2;
    }
    return SnapShotFromPanoramaView(nullptr, panorama.get());
}
