// The document's pictures as Qt images, the right way up, at the size the document was asked for:
// what the window shows and what a thumbnail shows.
#pragma once

#include <QImage>
#include <QSize>

class COskerraDoc;

namespace oskerra {

// Sizes the document's object so that its screen picture comes out `pixels` large at `dpiX` × `dpiY`
// (whatever zoom factors it keeps), and builds that picture. False when there is nothing to show.
bool BuildScreenAt(COskerraDoc& document, QSize pixels, double dpiX, double dpiY);

// The last built screen picture (view, wide view or the ordinary picture fitted); null when none.
QImage ScreenImage(const COskerraDoc& document);
// The same into `image`, reusing its memory when the size is unchanged (for painting every frame).
void ScreenImageInto(const COskerraDoc& document, QImage& image);

// Builds and returns the presentation picture at the document's extent; null when none.
QImage PresentationImage(COskerraDoc& document);

}  // namespace oskerra
