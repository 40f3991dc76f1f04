/*
 * Describes the 15 buttons in the kButtons table and turns places and messages into buttons by a
 * linear scan of that table. StripCellAt turns a client point into a cell of the strip at the
 * window's right edge. ButtonStripPictures draws each button's three looks once, through
 * ButtonPictureForResource, and Compose paints the whole strip for a given pressed cell and
 * hovered cell. The lookups return pointers into the static table, so they stay valid for the
 * whole program.
 */
#include "button_strip.h"

#include "player_messages.h"
#include "player_strings.h"

#include <QPainter>

namespace {

using namespace player_message;
using namespace player_string;

// Of the 18 places in the 6 × 3 grid, (1,0), (1,2) and (3,0) are left empty. First zoom and first
// view share the bitmaps 113/103/123, so both show the return glyph.
constexpr StripButton kButtons[] = {
    {0, 0, kTipZoomOut, 120, 110, 130, kPressZoomOut, kReleaseZoomOut, ButtonAction::kZoomOut},
    {0, 1, kTipFirstZoom, 113, 103, 123, kPressFirstZoom, kReleaseFirstZoom, ButtonAction::kFirstZoom},
    {0, 2, kTipZoomIn, 119, 109, 129, kPressZoomIn, kReleaseZoomIn, ButtonAction::kZoomIn},
    {1, 1, kTipUp, 118, 108, 128, kPressUp, kReleaseUp, ButtonAction::kUp},
    {2, 0, kTipLeft, 114, 104, 124, kPressLeft, kReleaseLeft, ButtonAction::kLeft},
    {2, 1, kTipFirstView, 113, 103, 123, kPressFirstView, kReleaseFirstView, ButtonAction::kFirstView},
    {2, 2, kTipRight, 115, 105, 125, kPressRight, kReleaseRight, ButtonAction::kRight},
    {3, 1, kTipDown, 111, 101, 121, kPressDown, kReleaseDown, ButtonAction::kDown},
    {4, 0, kTipFast, 112, 102, 122, kPressFast, kReleaseFast, ButtonAction::kFast},
    {4, 1, kTipStandard, 117, 107, 127, kPressStandard, kReleaseStandard, ButtonAction::kStandard},
    {4, 2, kTipSharp, 116, 106, 126, kPressSharp, kReleaseSharp, ButtonAction::kSharp},
    {5, 0, kTipPlay, 137, 136, 138, kPressPlay, kReleasePlay, ButtonAction::kPlay},
    {5, 1, kTipPause, 140, 139, 141, kPressPause, kReleasePause, ButtonAction::kPause},
    {5, 2, kTipInfo, 133, 134, 132, kPressInfo, kReleaseInfo, ButtonAction::kInfo},
    {3, 2, kTipPlanet, 143, 142, 144, kPressPlanet, kReleasePlanet, ButtonAction::kPlanet},
};
// This keeps the table in step with the 15-entry looks_ array, which ButtonStripPictures indexes
// by table position.
static_assert(std::size(kButtons) == 15);

const QColor kStripBackground(24, 24, 24);

}  // namespace

std::span<const StripButton> StripButtons() { return kButtons; }

const StripButton* StripButtonAt(int row, int column) {
    for (const StripButton& button : kButtons)
        if (button.row == row && button.column == column) return &button;
    return nullptr;
}

// isPress is written only when a button matches; on null the caller's value is left as it was.
const StripButton* StripButtonForMessage(unsigned message, bool& isPress) {
    for (const StripButton& button : kButtons) {
        if (button.pressMessage == message || button.releaseMessage == message) {
            isPress = button.pressMessage == message;
            return &button;
        }
    }
    return nullptr;
}

// For example, with clientWidth 800, left is 704, and the point (750, 40) gives row 1, column 46 /
// 32 = 1, which is the Up button. A cell inside the strip that holds no button is still returned,
// and StripButtonAt gives null for it.
StripCell StripCellAt(int x, int y, int clientWidth) {
    const int left = clientWidth - kStripWidth;
    if (x < left || x >= clientWidth || y < 0 || y >= kStripHeight) return {};
    return {y / kButtonSize, (x - left) / kButtonSize};
}

ButtonStripPictures::ButtonStripPictures() {
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        looks_[i].normal = ButtonPictureForResource(kButtons[i].normalBitmap);
        looks_[i].hovered = ButtonPictureForResource(kButtons[i].hoveredBitmap);
        looks_[i].pressed = ButtonPictureForResource(kButtons[i].pressedBitmap);
    }
}

// buttonIndex is a position in kButtons, from 0 to 14.
const QImage& ButtonStripPictures::Picture(std::size_t buttonIndex, ButtonLook look) const {
    const Looks& looks = looks_[buttonIndex];
    switch (look) {
        case ButtonLook::kHovered: return looks.hovered;
        case ButtonLook::kPressed: return looks.pressed;
        case ButtonLook::kNormal:
        default: return looks.normal;
    }
}

// A new image is built on each call. The pressed look wins; hovered is shown only while pressed is
// none, so a hover over another button does not light up during a press.
QImage ButtonStripPictures::Compose(const StripCell& pressed, const StripCell& hovered) const {
    QImage strip(kStripWidth, kStripHeight, QImage::Format_ARGB32_Premultiplied);
    strip.fill(kStripBackground);
    QPainter painter(&strip);
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const StripCell cell{kButtons[i].row, kButtons[i].column};
        ButtonLook look = ButtonLook::kNormal;
        if (cell == pressed)
            look = ButtonLook::kPressed;
        else if (cell == hovered && pressed.IsNone())
            look = ButtonLook::kHovered;
        painter.drawImage(cell.column * kButtonSize, cell.row * kButtonSize, Picture(i, look));
    }
    return strip;
}
