// The credit mark: a translucent picture with the maker's name, laid over every converted
// panorama in a row of copies across its middle. The mark is drawn by the dialog (it needs the
// window system); placing and blending it needs nothing but the pixels, so the command-line
// converter and the tests can use it too.
#pragma once

#include "picture/bitmap.h"

#include <cstdint>

namespace corvato {

// Where the copies of the mark go on a picture of a given width.
struct CreditMarkLayout {
    int markWidth = 0;   // the mark's size after scaling
    int markHeight = 0;
    int tileWidth = 0;   // the width each copy is given, at most the picture's width
    int copies = 0;      // how many copies, side by side
    int step = 0;        // from one copy's left edge to the next
};

// The layout for a picture `pictureWidth` wide and a mark of markWidth × markHeight: narrow
// pictures (below 800) take the mark at 0.4 of its size, one copy per 280 pixels; wide ones (2000
// and more) at its own size, one per 700; in between it grows with the width (width / 2000 of its
// size, one copy per width · 700 / 2000). No copies for an empty picture or mark.
CreditMarkLayout CreditMarkLayoutFor(int pictureWidth, int markWidth, int markHeight);

// Scales a whole 32-bit picture (4 bytes a pixel, all four channels alike) into the whole of
// another, bilinear with 18-bit source positions and 8-bit weights. Destination pixels whose
// source position reaches the source's last column or row are transparent black, as in the 24-bit
// scaled copy; a source one pixel wide or high therefore gives nothing visible.
void ScaleRows32(std::uint8_t* const* destinationRows, int destinationWidth, int destinationHeight,
                 const std::uint8_t* const* sourceRows, int sourceWidth, int sourceHeight);

// Blends `count` mark pixels (blue, green, red, straight alpha) onto as many 24-bit picture
// pixels: for alpha a > 0 the weight k = trunc(a · 0.3) and each channel becomes
// (mark · k + picture · (256 − k)) >> 8; alpha 0 leaves the picture pixel as it is.
void BlendCreditMarkRow(std::uint8_t* pictureRow, const std::uint8_t* markRow, int count);

// Stamps `mark` (straight, not premultiplied alpha) on `picture`: the scaled mark, copy i with its
// left edge at i · step and its vertical middle on the picture's middle row, everything clipped to
// the picture. An empty picture or mark, or no memory for the scaled mark, leaves the picture.
void StampCreditMark(Bitmap24& picture, const Bitmap32& mark);

}  // namespace corvato
