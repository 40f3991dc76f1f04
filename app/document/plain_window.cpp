/*
 * Keeps an ordinary picture's shown window, in source pixels, within the picture as it is panned,
 * scrolled, zoomed and fitted to a target's aspect. Aspect comparisons multiply in 64-bit integers
 * instead of dividing.
 */
#include "plain_window.h"

#include <algorithm>
#include <cstdint>

namespace {

void MoveWithin(int& position, int delta, int size, int sourceSize) {
    // Summed in long long so that a large delta cannot overflow int before the edge checks.
    long long p = static_cast<long long>(position) + delta;
    if (p < 0)
        p = 0;
    else if (p + size >= sourceSize)
        p = sourceSize - size;
    position = static_cast<int>(p);
}

int ClampPosition(long long position, int size, int sourceSize) {
    // The upper bound never goes below 0, so std::clamp never gets an inverted range.
    return static_cast<int>(std::clamp<long long>(position, 0, std::max(0, sourceSize - size)));
}

bool Usable(const PlainWindow& w, int sw, int sh) { return w.width > 0 && w.height > 0 && sw > 0 && sh > 0; }

}  // namespace

void PanPlainWindow(PlainWindow& window, int dx, int sourceWidth) {
    MoveWithin(window.x, dx, window.width, sourceWidth);
}

void ScrollPlainWindow(PlainWindow& window, int dy, int sourceHeight) {
    MoveWithin(window.y, dy, window.height, sourceHeight);
}

double GetPlainWindowMagnification(const PlainWindow& window, int sourceWidth, int sourceHeight) {
    if (!Usable(window, sourceWidth, sourceHeight)) return 0;
    const std::int64_t W = window.width, H = window.height, sw = sourceWidth, sh = sourceHeight;
    // Window 400 × 300 on a 1600 × 900 picture: 360000 < 480000, so the height ratio 3 is
    // returned, not the width ratio 4.
    if (W * sh < H * sw) return static_cast<double>(sh) / static_cast<double>(H);
    return static_cast<double>(sw) / static_cast<double>(W);
}

double SetPlainWindowMagnification(PlainWindow& window, double magnification, int sourceWidth, int sourceHeight) {
    const double m = std::clamp(magnification, kPlainMagnificationMin, kPlainMagnificationMax);
    if (!Usable(window, sourceWidth, sourceHeight)) return m;
    const std::int64_t W = window.width, H = window.height, sw = sourceWidth, sh = sourceHeight;
    int newW, newH;
    if (W * sh < H * sw) {
        // At magnification 2 in that example the height becomes 900 / 2 = 450 and the width 400 ·
        // 900 / (2 · 300) = 600, keeping 4:3.
        newW = static_cast<int>(static_cast<double>(W * sh) / (m * static_cast<double>(H)));
        newH = static_cast<int>(static_cast<double>(sh) / m);
    } else {
        newH = static_cast<int>(static_cast<double>(H * sw) / (m * static_cast<double>(W)));
        newW = static_cast<int>(static_cast<double>(sw) / m);
    }
    // Reads the old width and height to find the centre, so it must come before they are
    // overwritten below.
    window.x = ClampPosition(static_cast<long long>(window.x) + window.width / 2 - newW / 2, newW, sourceWidth);
    window.y = ClampPosition(static_cast<long long>(window.y) + window.height / 2 - newH / 2, newH, sourceHeight);
    window.width = newW;
    window.height = newH;
    return m;
}

bool FitPlainWindow(PlainWindow& window, int targetWidth, int targetHeight, int sourceWidth, int sourceHeight) {
    if (!Usable(window, sourceWidth, sourceHeight) || targetWidth <= 0 || targetHeight <= 0) return false;
    const std::int64_t w = targetWidth, h = targetHeight, W = window.width, H = window.height;
    if (w * H < h * W) {
        // The target is relatively taller than the window: show more rows, or all of them.
        const std::int64_t newH = h * W / w;
        // Fitting 400 × 300 to a 200 × 300 target needs 300 · 400 / 200 = 600 rows. If the picture
        // has more rows, the centre is kept or the window is pinned to the bottom edge. Otherwise
        // the window takes every row and a width derived from the full height.
        if (newH < sourceHeight) {
            if (window.y + H / 2 + newH / 2 > sourceHeight)
                window.y = static_cast<int>(sourceHeight - newH);
            else
                window.y = static_cast<int>(window.y + H / 2 - newH / 2);
            window.height = static_cast<int>(newH);
        } else {
            window.height = sourceHeight;
            window.y = 0;
            const int newW = static_cast<int>(w * sourceHeight / h);
            window.x = static_cast<int>(window.x + W / 2 - newW / 2);
            window.width = newW;
        }
    } else {
        const std::int64_t newH = h * W / w;
        window.y = static_cast<int>(window.y + H / 2 - newH / 2);
        window.height = static_cast<int>(newH);
    }
    return window.width > 0 && window.height > 0;
}

void KeepPlainWindowInside(PlainWindow& window, int sourceWidth, int sourceHeight) {
    // Comparing x with sourceWidth − width avoids forming x + width, which could overflow.
    const bool inside = window.width > 0 && window.height > 0 && window.x >= 0 && window.y >= 0 &&
                        window.width <= sourceWidth && window.height <= sourceHeight &&
                        window.x <= sourceWidth - window.width && window.y <= sourceHeight - window.height;
    if (!inside) window = PlainWindow{sourceWidth, sourceHeight, 0, 0};
}
