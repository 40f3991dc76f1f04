// Pictures and lens-file dialog results made in the main program's tests.
#pragma once

#include "dialog/open_lens_file.h"
#include "picture/bitmap.h"
#include "picture/ref_object.h"

#include <QImage>
#include <QSize>
#include <QString>

// A width × height picture with a colour ramp: no pixel of it is white.
Ref<Bitmap24> MakeRampPicture(int width, int height);

// Fills a dialog record as an accepted result of lens kind `kind`: a panorama (kinds 1–3) whose
// picture carries its record, or the photograph itself (kind 0). Each object has one reference of
// the record's, as the dialog hands them over.
void FillAcceptedRecord(Corvato::COpenLensFile& record, int kind);

// How many of the image's pixels are pure white.
int WhitePixels(const QImage& image);

// Saves a document of lens kind `kind` (see FillAcceptedRecord) whose object is `pixels` large at
// 96 dpi. True when the file was written.
bool SaveTestDocument(const QString& path, int kind, QSize pixels);
