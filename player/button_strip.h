// The player's button strip: 3 columns × 6 rows of 32 × 32 buttons at the top right of the window,
// what each button is (tooltip, pictures, the messages of press and release) and where it lies.
#pragma once

#include "button_art.h"

#include <QImage>

#include <cstdint>
#include <span>

enum class ButtonAction {
    kZoomOut,
    kFirstZoom,
    kZoomIn,
    kUp,
    kLeft,
    kFirstView,
    kRight,
    kDown,
    kFast,
    kStandard,
    kSharp,
    kPlay,
    kPause,
    kInfo,
    kPlanet,
};

struct StripButton {
    int row;
    int column;
    int tooltipString;
    int normalBitmap;
    int hoveredBitmap;
    int pressedBitmap;
    unsigned pressMessage;
    unsigned releaseMessage;
    ButtonAction action;
};

inline constexpr int kStripWidth = 96;
inline constexpr int kStripHeight = 192;
inline constexpr int kStripColumns = 3;
inline constexpr int kStripRows = 6;

std::span<const StripButton> StripButtons();
// The button at (row, column), or null for an empty place or one outside the strip.
const StripButton* StripButtonAt(int row, int column);
// The button whose press (`isPress` true) or release message is `message`, or null.
const StripButton* StripButtonForMessage(unsigned message, bool& isPress);

// A place in the strip; row and column are −1 for none.
struct StripCell {
    int row = -1;
    int column = -1;
    bool IsNone() const { return row < 0; }
    bool operator==(const StripCell&) const = default;
};
// The place under client point (x, y) of a window `clientWidth` wide: column = (x − (clientWidth −
// 96)) / 32, row = y / 32; none outside the strip.
StripCell StripCellAt(int x, int y, int clientWidth);
// The word parameter of a button message: column · 65536 + row.
inline std::uintptr_t CellParameter(const StripCell& cell) {
    return static_cast<std::uintptr_t>(cell.column) * 65536u + static_cast<std::uintptr_t>(cell.row);
}
inline StripCell CellFromParameter(std::uintptr_t parameter) {
    return {static_cast<int>(parameter & 0xFFFF), static_cast<int>(parameter >> 16)};
}

// The pictures of every button, drawn once, and the strip composed from them.
class ButtonStripPictures {
public:
    ButtonStripPictures();
    // The 96 × 192 strip: the dark background, each button in its normal look, `pressed` in its
    // pressed look and, while nothing is pressed, `hovered` in its hovered look.
    QImage Compose(const StripCell& pressed, const StripCell& hovered) const;
    const QImage& Picture(std::size_t buttonIndex, ButtonLook look) const;

private:
    struct Looks {
        QImage normal;
        QImage hovered;
        QImage pressed;
    };
    Looks looks_[15];
};
