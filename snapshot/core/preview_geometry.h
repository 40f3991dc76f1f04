// The paper preview's geometry in window pixels: the scale, the sheet and its printable part
// centred in the window, the picture frame with its corner handles, dragging a corner within the
// printable part, and writing the frame back into the layout in micrometres. Scales are tenths of
// a percent; dpi is the screen's dots per inch on each axis.
#pragma once

#include "snapshot_job.h"

namespace snapshot {

// A rectangle by its edges in window pixels; right and bottom are exclusive.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const PixelRect&) const = default;
};

struct ScreenDpi {
    int x = 96;
    int y = 96;
};

inline constexpr int kPreviewAreaPadding = 48;  // pixels kept free around the automatic fit
inline constexpr int kMaximumAutomaticScale = 1000;
inline constexpr int kHandleSize = 16;
inline constexpr int kPaperShadow = 16;  // shadow strips right of and below the sheet

// The scale at which A3 in the current orientation fits the preview area less 48 pixels on each
// axis, at most 100 %; the same for every paper. At least 1, so that a tiny window still draws.
int AutomaticScale(int orientation, int areaWidth, int areaHeight, ScreenDpi dpi);
// The preview scale, or the automatic one when it is 0.
int EffectiveScale(const LayoutSettings& layout);

// A length on the paper in window pixels: (scale × round(dpi × um / 25400) + 500) / 1000.
int LengthToPixels(int um, int scale, int dpi);

enum Handle : int { kHandleNone = 0, kHandleTopLeft = 2, kHandleTopRight = 3, kHandleBottomLeft = 4, kHandleBottomRight = 5 };

// Everything the preview draws and hit-tests, for one layout and window size.
struct PreviewGeometry {
    int scale = 100;
    PixelRect paper;
    PixelRect printable;
    PixelRect frame;
    int minimumFrameWidth = 0;   // 3 cm at the scale
    int minimumFrameHeight = 0;
};
// Computes the geometry for `layout` in a window of areaWidth × areaHeight; also stores the
// automatic scale in the layout (the caller holds the job's mutex).
PreviewGeometry ComputePreviewGeometry(LayoutSettings& layout, int areaWidth, int areaHeight, ScreenDpi dpi);

// The paper centred in the area; the printable part inside it by the margins; the frame at the
// picture's place. Pieces of ComputePreviewGeometry, for callers that need one of them.
PixelRect PaperRectangle(const LayoutSettings& layout, int scale, int areaWidth, int areaHeight, ScreenDpi dpi);
PixelRect PrintableRectangle(const LayoutSettings& layout, const PixelRect& paper, int scale, ScreenDpi dpi);
PixelRect FrameRectangle(const LayoutSettings& layout, const PixelRect& paper, int scale, ScreenDpi dpi);
// round(scale × dpi × 30000 / 25400 / 1000) on each axis.
int MinimumFrameSize(int scale, int dpi);

// The 16-pixel square outside the frame's corner for `handle` (half-open, as PixelRect).
PixelRect HandleRectangle(const PixelRect& frame, int handle);
// The handle under (x, y), or kHandleNone.
int HandleAt(const PixelRect& frame, int x, int y);

// A corner drag: the handle, the press point's offset from the handle square's top-left corner.
struct CornerDrag {
    int handle = kHandleNone;
    int offsetX = 0;
    int offsetY = 0;
};
// Starts a corner drag at (x, y) on `handle` of `frame`.
CornerDrag StartCornerDrag(const PixelRect& frame, int handle, int x, int y);
// The frame after the pointer moved to (x, y): the dragged corner's edges follow the pointer and
// are then kept inside the printable rectangle and at least the minimum size from the opposite
// edges.
PixelRect DragCorner(const PixelRect& frame, const CornerDrag& drag, int x, int y, const PreviewGeometry& geometry);

// Writes a frame rectangle back into the layout's picture position and size in micrometres.
void WriteFrameToLayout(const PixelRect& frame, const PixelRect& paper, int scale, ScreenDpi dpi,
                        LayoutSettings& layout);

// Speeds from dragging inside the frame by (dx, dy) = press point − pointer.
struct ViewDragSpeeds {
    bool zoomOnly = false;  // with Ctrl: only the zoom changes, as a one-shot step
    int horizontal = 0;
    int vertical = 0;
    int zoom = 0;
};
ViewDragSpeeds ViewDragSpeedsFor(int dx, int dy, bool ctrlHeld, bool plainPicture);

}  // namespace snapshot
