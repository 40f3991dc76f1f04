// The pictures the paper preview is built from, all drawn here with QPainter: a walnut desk tile,
// the brass rulers along the window's top and right edges, the soft shadow around the sheet, the
// arrow heads of the dimension lines and the frame's corner handles. Each is made at the device
// pixel ratio it will be shown at, so that it stays crisp on high-density screens, and laid out in
// logical pixels.
#pragma once

#include <QColor>
#include <QImage>

namespace snapshot::art {

inline constexpr int kDeskTileSize = 256;
inline constexpr int kEdgeTileSize = 32;    // ruler tiles along the top and right edges
inline constexpr int kShadowWidth = 16;     // the shadow band around the sheet
inline constexpr int kShadowTileLength = 32;
inline constexpr int kArrowSize = 16;
inline constexpr int kHandleArtSize = 16;

// The colours the tests and the painter agree on.
inline constexpr QRgb kPaperColour = 0xfffbf9f3;        // warm white sheet
inline constexpr QRgb kMarginTint = 0xfff1eee6;         // the unprintable band of the sheet
inline constexpr QRgb kDeskBaseColour = 0xff5b3b24;     // under the desk tile

// A seamless 256 × 256 tile of walnut grain: its right edge continues its left, its bottom its top.
QImage DeskTile(qreal ratio);

// A 32 × 32 ruler piece with per-pixel alpha: along the top edge (ticks pointing down) or along the
// right edge (ticks pointing left). Eight tiles make one 256-pixel span with a long mark.
QImage RulerTile(qreal ratio, bool alongRight, int tileIndex);

// Shadow pieces around the sheet, alpha only (black): the strip beside a side, 32 long and 16 deep,
// darkest next to the sheet; and the 16 × 16 corner pieces. The light falls from the top left, so
// the right and bottom pieces are darker than the left and top ones.
enum class Side { kTop, kRight, kBottom, kLeft };
QImage ShadowStrip(qreal ratio, Side side);
enum class Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
QImage ShadowCorner(qreal ratio, Corner corner);

// A 16 × 16 arrow head pointing at `side` (kLeft: pointing left), its tip on the tile's edge
// centre, for the ends of the dimension lines.
QImage ArrowHead(qreal ratio, Side pointsTo);

// A 16 × 16 corner handle; the hot one is lit.
QImage HandleSquare(qreal ratio, bool hot);

// Every piece at one pixel ratio, made once per window and ratio.
struct ArtSet {
    explicit ArtSet(qreal ratio);
    qreal ratio;
    QImage desk;
    QImage rulerTop[8], rulerRight[8];
    QImage shadow[4];   // by Side
    QImage corner[4];   // by Corner
    QImage arrow[4];    // by Side pointed at
    QImage handle, hotHandle;
};

}  // namespace snapshot::art
