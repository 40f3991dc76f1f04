// The pictures of the player's buttons, drawn in code: rounded 32 × 32 buttons with a glyph, in a
// normal, a hovered and a pressed look.
#pragma once

#include <QImage>

enum class ButtonGlyph {
    kZoomOut,
    kZoomIn,
    kReturn,  // back to the first zoom or the first view
    kUp,
    kDown,
    kLeft,
    kRight,
    kFast,
    kStandard,
    kSharp,
    kPlay,
    kPause,
    kInfo,
    kPlanet,  // the little-planet mode
};

enum class ButtonLook { kNormal, kHovered, kPressed };

inline constexpr int kButtonSize = 32;

// A 32 × 32 picture with alpha (premultiplied ARGB32) of the button: transparent outside its
// rounded body.
QImage DrawButtonPicture(ButtonGlyph glyph, ButtonLook look);

// The picture behind one of the player's bitmap resource numbers (101 to 144); a null image for a
// number that is not a button picture.
QImage ButtonPictureForResource(int resourceId);
