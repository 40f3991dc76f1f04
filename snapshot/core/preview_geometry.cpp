/*
 * Maps the layout's micrometre lengths to preview window pixels and back again.
 * ComputePreviewGeometry first refreshes the layout's automatic scale. It then derives the sheet,
 * printable and frame rectangles through LengthToPixels at one effective scale and dpi, plus the 3
 * cm minimum frame size. Pointer handling builds on that result: HandleAt finds a corner,
 * StartCornerDrag records where it was grabbed, and DragCorner moves and bounds the frame.
 * WriteFrameToLayout then converts the frame back into the layout's picture fields using the same
 * paper rectangle and scale. ViewDragSpeedsFor turns a drag inside the frame into motion speeds.
 */
#include "preview_geometry.h"

#include "paper_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace snapshot {

namespace {

constexpr double kInchesPerUm = 0.00003937007874015748;

// Clamps to half the int range, so that sums of two clamped values, such as left + width, stay
// representable.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN / 2, INT32_MAX / 2));
}

// Round half up of a finite double, kept well inside the int range.
std::int64_t RoundHalfUp(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int64_t>(std::floor(std::clamp(value, -1e12, 1e12) + 0.5));
}

}  // namespace

int AutomaticScale(int orientation, int areaWidth, int areaHeight, ScreenDpi dpi) {
    const PaperSize a3 = PaperSizeInOrientation(0, orientation);
    const std::int64_t paperWidth = a3.widthUm / 1000, paperHeight = a3.heightUm / 1000;
    const std::int64_t aw = static_cast<std::int64_t>(areaWidth) - kPreviewAreaPadding;
    const std::int64_t ah = static_cast<std::int64_t>(areaHeight) - kPreviewAreaPadding;
    if (aw <= 0 || ah <= 0 || dpi.x <= 0 || dpi.y <= 0) return 1;
    std::int64_t scale;
    // Compares the aspect ratios of the area and the sheet by cross-multiplying. The axis with
    // less room per millimetre sets the scale, in tenths of a percent: pixels × 25400 / (dpi ×
    // mm). For example, a 1048 × 800 area at 96 dpi with landscape A3 (420 × 297 mm) gives 1000 ×
    // 297 < 752 × 420, so the width limits and the scale is 1000 × 25400 / (96 × 420) = 629.
    if (aw * paperHeight < ah * paperWidth)
        scale = aw * 25400 / (dpi.x * paperWidth);
    else
        scale = ah * 25400 / (dpi.y * paperHeight);
    return static_cast<int>(std::clamp<std::int64_t>(scale, 1, kMaximumAutomaticScale));
}

int EffectiveScale(const LayoutSettings& layout) {
    // A zero or negative preview scale uses the automatic one. If that is unset too, 1 keeps later
    // divisions by the scale defined.
    const int scale = layout.previewScale > 0 ? layout.previewScale : layout.automaticScale;
    return scale > 0 ? scale : 1;
}

int LengthToPixels(int um, int scale, int dpi) {
    const std::int64_t unscaled = RoundHalfUp(static_cast<double>(dpi) * um * kInchesPerUm);
    // For example, 297000 µm at 96 dpi is 1123 unscaled pixels, and at scale 500 that becomes (500
    // × 1123 + 500) / 1000 = 562.
    return ClampToInt((static_cast<std::int64_t>(scale) * unscaled + 500) / 1000);
}

PixelRect PaperRectangle(const LayoutSettings& layout, int scale, int areaWidth, int areaHeight, ScreenDpi dpi) {
    const PaperSize paper = PaperSizeInOrientation(layout.paperIndex, layout.orientation);
    const int width = LengthToPixels(paper.widthUm, scale, dpi.x);
    const int height = LengthToPixels(paper.heightUm, scale, dpi.y);
    // The sheet is centred on each axis. A sheet larger than the area gets a negative left or top.
    const int left = ClampToInt((static_cast<std::int64_t>(areaWidth) - width) / 2);
    const int top = ClampToInt((static_cast<std::int64_t>(areaHeight) - height) / 2);
    return {left, top, left + width, top + height};
}

PixelRect PrintableRectangle(const LayoutSettings& layout, const PixelRect& paper, int scale, ScreenDpi dpi) {
    return {paper.left + LengthToPixels(layout.marginLeft, scale, dpi.x),
            paper.top + LengthToPixels(layout.marginTop, scale, dpi.y),
            paper.right - LengthToPixels(layout.marginRight, scale, dpi.x),
            paper.bottom - LengthToPixels(layout.marginBottom, scale, dpi.y)};
}

PixelRect FrameRectangle(const LayoutSettings& layout, const PixelRect& paper, int scale, ScreenDpi dpi) {
    const int left = paper.left + LengthToPixels(layout.pictureX, scale, dpi.x);
    const int top = paper.top + LengthToPixels(layout.pictureY, scale, dpi.y);
    return {left, top, left + LengthToPixels(layout.pictureWidth, scale, dpi.x),
            top + LengthToPixels(layout.pictureHeight, scale, dpi.y)};
}

int MinimumFrameSize(int scale, int dpi) {
    // For example, scale 1000 at 96 dpi gives 113 pixels for 3 cm.
    return ClampToInt(RoundHalfUp(static_cast<double>(scale) * dpi * 30000 / 25400 / 1000));
}

PreviewGeometry ComputePreviewGeometry(LayoutSettings& layout, int areaWidth, int areaHeight, ScreenDpi dpi) {
    layout.automaticScale = AutomaticScale(layout.orientation, areaWidth, areaHeight, dpi);
    PreviewGeometry geometry;
    geometry.scale = EffectiveScale(layout);
    geometry.paper = PaperRectangle(layout, geometry.scale, areaWidth, areaHeight, dpi);
    geometry.printable = PrintableRectangle(layout, geometry.paper, geometry.scale, dpi);
    geometry.frame = FrameRectangle(layout, geometry.paper, geometry.scale, dpi);
    geometry.minimumFrameWidth = MinimumFrameSize(geometry.scale, dpi.x);
    geometry.minimumFrameHeight = MinimumFrameSize(geometry.scale, dpi.y);
    return geometry;
}

PixelRect HandleRectangle(const PixelRect& frame, int handle) {
    const int s = kHandleSize;
    switch (handle) {
    case kHandleTopLeft:
        return {frame.left - s, frame.top - s, frame.left, frame.top};
    case kHandleTopRight:
        return {frame.right, frame.top - s, frame.right + s, frame.top};
    case kHandleBottomLeft:
        return {frame.left - s, frame.bottom, frame.left, frame.bottom + s};
    case kHandleBottomRight:
        return {frame.right, frame.bottom, frame.right + s, frame.bottom + s};
    default:
        return {};
    }
}

int HandleAt(const PixelRect& frame, int x, int y) {
    for (int handle : {kHandleTopLeft, kHandleTopRight, kHandleBottomLeft, kHandleBottomRight})
        if (HandleRectangle(frame, handle).Contains(x, y)) return handle;
    return kHandleNone;
}

CornerDrag StartCornerDrag(const PixelRect& frame, int handle, int x, int y) {
    const PixelRect square = HandleRectangle(frame, handle);
    // The offset keeps the grab point, so the corner does not jump to the pointer when the drag
    // starts.
    return {handle, x - square.left, y - square.top};
}

PixelRect DragCorner(const PixelRect& frame, const CornerDrag& drag, int x, int y, const PreviewGeometry& geometry) {
    PixelRect r = frame;
    const bool movesLeft = drag.handle == kHandleTopLeft || drag.handle == kHandleBottomLeft;
    const bool movesRight = drag.handle == kHandleTopRight || drag.handle == kHandleBottomRight;
    const bool movesTop = drag.handle == kHandleTopLeft || drag.handle == kHandleTopRight;
    const bool movesBottom = drag.handle == kHandleBottomLeft || drag.handle == kHandleBottomRight;
    // The handle squares lie outside the frame. A left-hand square's right edge is therefore the
    // frame's left edge, hence the + kHandleSize, while a right-hand square starts at the frame's
    // right edge.
    if (movesLeft) r.left = x + kHandleSize - drag.offsetX;
    if (movesRight) r.right = x - drag.offsetX;
    if (movesTop) r.top = y + kHandleSize - drag.offsetY;
    if (movesBottom) r.bottom = y - drag.offsetY;

    const PixelRect& p = geometry.printable;
    const int mw = geometry.minimumFrameWidth, mh = geometry.minimumFrameHeight;
    // Left and top are settled first. They are kept strictly inside the printable rectangle,
    // becoming p.left + 1 when at or past its edge, and otherwise at least the minimum size from
    // the opposite edge. For example, a printable left of 100 and a pointer giving 90 yield 101.
    if (movesLeft) r.left = p.left < r.left ? std::min(r.left, r.right - mw) : p.left + 1;
    if (movesTop) r.top = p.top < r.top ? std::min(r.top, r.bottom - mh) : p.top + 1;
    // Right and bottom are checked against the left and top just settled. The minimum size wins
    // over the printable bound; otherwise they stop one pixel inside the printable edge.
    if (movesRight) {
        if (r.right < r.left + mw)
            r.right = r.left + mw;
        else if (r.right >= p.right)
            r.right = p.right - 1;
    }
    if (movesBottom) {
        if (r.bottom < r.top + mh)
            r.bottom = r.top + mh;
        else if (r.bottom >= p.bottom)
            r.bottom = p.bottom - 1;
    }
    return r;
}

namespace {

// Computes unscaled pixels × 25400 / dpi, rounded. A dpi of zero or below gives 0.
int PixelsToUm(std::int64_t scaledPixels, int dpi) {
    if (dpi <= 0) return 0;
    return static_cast<int>(std::clamp<std::int64_t>(RoundHalfUp(static_cast<double>(scaledPixels) * 25400 / dpi),
                                                     INT32_MIN, INT32_MAX));
}

}  // namespace

void WriteFrameToLayout(const PixelRect& frame, const PixelRect& paper, int scale, ScreenDpi dpi,
                        LayoutSettings& layout) {
    // A scale of zero or below counts as 1, so the divisions stay defined.
    const std::int64_t s = scale > 0 ? scale : 1;
    // Reverses LengthToPixels. Offsets from the sheet and the frame's sizes are divided by the
    // scale in tenths of a percent and rounded, then PixelsToUm turns them into micrometres. For
    // example, a 113-pixel width at scale 1000 and 96 dpi becomes 113 × 25400 / 96 = 29898 µm.
    const std::int64_t x = (s / 2 + (static_cast<std::int64_t>(frame.left) - paper.left) * 1000) / s;
    const std::int64_t y = (s / 2 + (static_cast<std::int64_t>(frame.top) - paper.top) * 1000) / s;
    const std::int64_t w = (static_cast<std::int64_t>(frame.Width()) * 1000 + 500) / s;
    const std::int64_t h = (static_cast<std::int64_t>(frame.Height()) * 1000 + 500) / s;
    layout.pictureX = PixelsToUm(x, dpi.x);
    layout.pictureY = PixelsToUm(y, dpi.y);
    layout.pictureWidth = PixelsToUm(w, dpi.x);
    layout.pictureHeight = PixelsToUm(h, dpi.y);
}

ViewDragSpeeds ViewDragSpeedsFor(int dx, int dy, bool ctrlHeld, bool plainPicture) {
    // Widened first: the additions must not overflow for pointer positions far off the window.
    const std::int64_t x = dx, y = dy;
    ViewDragSpeeds speeds;
    if (ctrlHeld) {
        speeds.zoomOnly = true;
        // The shifts round a positive dy up and a negative one down, so any non-zero drag gives a
        // step. For example, dy = 100 gives 2 and dy = -100 gives -2.
        speeds.zoom = static_cast<int>(y > 0 ? (y + 63) >> 6 : y >> 6);
        return speeds;
    }
    // The shifts divide by 4 or 8 horizontally and by 2 or 4 vertically, the larger divisor for an
    // ordinary picture. Negative values round towards minus infinity. For example, dx = 5 gives 2
    // on a panorama and 1 on a picture, and dx = -5 gives -2 on a panorama.
    speeds.horizontal = static_cast<int>((x > 0 ? x + 3 : x) >> (plainPicture ? 3 : 2));
    speeds.vertical = static_cast<int>((y > 0 ? y + 1 : y) >> (plainPicture ? 2 : 1));
    return speeds;
}

}  // namespace snapshot
