// The control bar's button faces, drawn from vectors so they stay sharp at any device pixel ratio.
// One face per button kind and look; the painter may be scaled, the rectangle is in its units.
#pragma once

#include <QRectF>

class QPainter;

namespace oskerra {

enum class ButtonGlyph {
    kLogo,        // the maker's mark
    kOpen,        // a lens photograph turning into a panorama
    kResolution,  // dots per inch
    kSave,
    kCopy,
    kWide,        // the whole strip
    kTurnLeft,
    kTurnUp,
    kTurnDown,
    kTurnRight,
    kZoomOut,
    kZoomIn,
    kBlank,       // a face without a picture
};

enum class ButtonLook { kNormal, kPressed, kFocused, kDisabled };

void PaintButtonFace(QPainter& painter, const QRectF& rect, ButtonGlyph glyph, ButtonLook look);

}  // namespace oskerra
