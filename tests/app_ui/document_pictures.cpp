/*
 * Builds test pictures and lens-dialog records for the window tests, and writes whole document
 * files from them. MakeRampPicture makes a colour ramp with no white pixel. FillAcceptedRecord
 * wraps such a ramp either as a plain lens image (kind 0) or as a panorama. SaveTestDocument runs
 * that record through a document and saves it to disk. WhitePixels counts pure white in a captured
 * image, so tests can tell a drawn picture from an empty white area.
 */
#include "document_pictures.h"

#include "document/himetric.h"
#include "document/oskerra_doc.h"
#include "lens/lens_image.h"
#include "lens_file_opener.h"
#include "record/panorama.h"

#include <QFile>

#include <cstring>

Ref<Bitmap24> MakeRampPicture(int width, int height) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    // An empty reference comes back when the bitmap cannot be made or sized, so callers have to
    // check it before use.
    if (!picture || !picture->Create(width, height)) return {};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->GetRows()[y];
        for (int x = 0; x < width; ++x) {
            // Every channel stays below 255. For a 400-wide picture, x = 399 gives 399 * 200 / 400
            // = 199, and the third channel is 40 plus at most 159, which is 199. No pixel can
            // therefore be pure white.
            row[3 * x] = static_cast<std::uint8_t>(x * 200 / width);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 200 / height);
            row[3 * x + 2] = static_cast<std::uint8_t>(40 + (x + y) % 160);
        }
    }
    return picture;
}

void FillAcceptedRecord(Corvato::COpenLensFile& record, int kind) {
    record.nViewType = kind;
    if (kind == 0) {
        Ref<Bitmap24> photograph = MakeRampPicture(400, 300);
        record.pLensImage = CreateLensImage(photograph.get());
        return;
    }
    Ref<Bitmap24> picture = MakeRampPicture(512, 256);
    Panorama* panorama = CreatePanorama();
    panorama->SetPicture(picture.get());
    WriteIvp(panorama);
    record.pPanorama = panorama;
}

int WhitePixels(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) ++count;
    return count;
}

bool SaveTestDocument(const QString& path, int kind, QSize pixels) {
    Corvato::COpenLensFile record;
    // The record is zeroed first, so every pointer the fill does not set stays null when the
    // record is released.
    std::memset(&record, 0, sizeof record);
    FillAcceptedRecord(record, kind);
    COskerraDoc document;
    document.SetLensType(kind);
    int message = 0;
    if (kind == 0) {
        Ref<Bitmap24> photograph = Ref<Bitmap24>::Adopt(record.pLensImage->GetImage());
        message = document.SetPlainPicture(photograph.get());
    } else {
        message = document.TakeLensPanorama(record.pPanorama);
    }
    // The record's own references are handed back once the document has taken the picture,
    // whichever branch ran.
    oskerra::ReleaseLensFileRecord(record);
    // Half a pixel more, so that the way back to whole pixels lands on the wanted size.
    document.SetExtent(PixelsToHimetric(pixels.width() + 0.5, 96), PixelsToHimetric(pixels.height() + 0.5, 96));
    // Returns true only when the document accepted the picture and Save returned 0. The path goes
    // through the file-system encoding first.
    return message == 0 && document.Save(QFile::encodeName(path).toStdString()) == 0;
}
