// Qt images over our pictures. Our pictures keep their bottom line in memory row 0; Qt images keep
// their top line there. The views below share the picture's memory (no copy) and so show it upside
// down; PaintBottomUp turns it the right way up while painting, and the copies turn it while copying.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

class Bitmap24;
class Bitmap32;
class QPainter;
class QPoint;

// A QImage (Format_BGR888, the picture's stride) over the memory rows of a 24-bit picture, or a null
// image for an empty picture. Valid while the picture keeps its pixels.
QImage MemoryOrderImage(Bitmap24& picture);
QImage MemoryOrderImage(const Bitmap24& picture);  // read-only view
// A QImage (Format_ARGB32: blue, green, red, alpha bytes) over the memory rows of a 32-bit picture.
QImage MemoryOrderImage(Bitmap32& picture);

// Paints the picture the right way up with its top-left corner at `topLeft`, without a copy.
void PaintBottomUp(QPainter& painter, const QPoint& topLeft, const Bitmap24& picture);

// The picture the right way up as an RGB32 image, written into `image` (reallocated only when its
// size or format differs): one pass that turns the rows and widens the pixels, so that painting it is
// a plain copy.
void CopyTopDownRgb32(const Bitmap24& picture, QImage& image);
// The same from bottom-up 24-bit rows held elsewhere (`stride` bytes apart).
void CopyTopDownRgb32(const std::uint8_t* bits, int width, int height, std::size_t stride, QImage& image);

// New pictures holding the image's pixels, bottom-up; null for a null image or when memory runs out.
// The 32-bit picture keeps the image's alpha unpremultiplied in its fourth byte.
Bitmap24* Bitmap24FromImage(const QImage& image);
Bitmap32* Bitmap32FromImage(const QImage& image);
