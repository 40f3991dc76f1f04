// Where the dialog's frame stood when it was last closed, kept in the settings store, and how a
// saved place is fitted onto the screen the dialog opens on.
#pragma once

#include <optional>

namespace corvato {

inline constexpr const char* kCorvatoKey = "Software\\Quenta\\Corvato";
inline constexpr int kDefaultFrameWidth = 600;
inline constexpr int kDefaultFrameHeight = 740;

// A rectangle by its edges, right and bottom exclusive, in screen pixels.
struct FrameRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const FrameRect&) const = default;
};

// The frame rectangle kept by SaveFramePlacement; empty when any of the four values is missing.
std::optional<FrameRect> LoadFramePlacement();
// Keeps `frame`; false when the store cannot be written.
bool SaveFramePlacement(const FrameRect& frame);

// Where the frame goes: a saved rectangle with a positive size is fitted into `workArea` (too wide or
// too high: cut to the area; running past the right or bottom edge: moved back; past the left or top
// edge: moved to it). Without one (or an empty one) the frame keeps its left and top and takes the
// default size, starting at the area's top when it would otherwise run past the bottom.
FrameRect FitFrame(const std::optional<FrameRect>& saved, int currentLeft, int currentTop, const FrameRect& workArea);

}  // namespace corvato
