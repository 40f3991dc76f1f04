// Making the small picture the file browser shows for a photograph.
#pragma once

#include "picture/dib_section.h"

#include <QImage>
#include <QString>

namespace corvato {

// The picture in the file at `path`, reduced to fit a `side` × `side` square (kept whole when it is
// smaller), or a null image when the file cannot be read as a picture. JPEG files are decoded at a
// reduced scale; other types go through the engine's loader and are reduced afterwards. Safe to call
// from any thread.
QImage DecodeThumbnail(const QString& path, int side);

// A 24-bit section reduced to fit a `side` × `side` square, keeping its shape, each pixel the
// average of the block of the section it covers (a smaller section keeps its size). Null for
// anything else.
QImage ReduceToFit(HBITMAP section, int side);

// The picture shown for a file whose thumbnail cannot be made, `side` pixels square.
QImage GenericPictureIcon(int side);

}  // namespace corvato
