/*
 * Implements the preview arithmetic as free functions over PreviewCircle and PreviewPlacement,
 * with no state of its own. ZoomUsed and PlaceAxis decide the zoom and where the picture sits.
 * WindowToPhoto and RelativeToCentre turn pointer positions back through zoom, offset and scroll,
 * flipping rows because photo rows count up from the bottom. HitTest picks the part under the
 * pointer, and DragPart and NudgePart edit that part within the margin and radius limits,
 * reporting whether the circle changed. TurnCircle and TurnPointBack map between the unturned lens
 * record and the turned picture.
 */
#include "preview_geometry.h"

#include "photo_rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace corvato {

namespace {

// 2π, the period that NorthInRange folds angles into.
constexpr double kTwoPi = 6.283185307179586;

using Wide = std::int64_t;

// a · b / c in 64 bits, truncated toward zero like the 32-bit arithmetic it stands for.
int MulDiv(Wide a, Wide b, Wide c) { return c != 0 ? static_cast<int>(a * b / c) : 0; }

// Unlike std::clamp, a window narrower than twice the margin gives the low end instead of
// undefined behaviour.
int Held(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// Zero counts as neither sign; HitTest has already taken points within tolerance of either axis
// before it asks.
bool SameSign(int a, int b) { return (a < 0 && b < 0) || (a > 0 && b > 0); }

// The pointer relative to the circle's centre, in window pixels.
void RelativeToCentre(const PreviewCircle& circle, const PreviewPlacement& p, int x, int y, int& a, int& b) {
    // Picture column of the pointer less the centre's scaled column and the offset. For example,
    // at zoom 50 with centreX 400, offsetX 10, no scroll and pointer x 215: 215 − 200 − 10 = 5.
    a = x + p.scrollX - MulDiv(p.zoom, circle.centreX, 100) - p.offsetX;
    // Rows are flipped: the centre lies photoHeight − centreY rows below the photograph's top,
    // scaled by zoom, so a positive b is below the centre in the window.
    b = y + p.scrollY - MulDiv(p.photoHeight - circle.centreY, p.zoom, 100) - p.offsetY;
}

int RoundedLength(double dx, double dy) { return static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy))); }

// The radius the pointer asks for: its distance from the centre, in photo pixels.
int PointerRadius(const PreviewCircle& circle, const PreviewPlacement& p, int x, int y) {
    // Measured in photo pixels, so the radius asked for does not depend on zoom beyond
    // WindowToPhoto's truncation.
    int e = 0, f = 0;
    WindowToPhoto(p, x, y, e, f);
    return RoundedLength(static_cast<double>(e) - circle.centreX, static_cast<double>(f) - circle.centreY);
}

int LimitedInner(const PreviewCircle& circle, int r, int m) {
    // Keeps the inner radius at least 2m and 2m inside the outer radius. The low bound is tested
    // first, so it wins when the outer radius is under 4m. With m 6, outer 300 and 295 asked: 288.
    return r < 2 * m ? 2 * m : std::min(r, circle.radiusOuter - 2 * m);
}

int LimitedOuter(const PreviewCircle& circle, int r, int m, const PreviewPlacement& p) {
    // A round lens keeps the outer radius 2m beyond the inner one. The cap is half the
    // photograph's diagonal: 3000 × 4000 gives 2500.
    const int least = circle.round ? circle.radiusInner + 2 * m : 2 * m;
    return r < least ? least : std::min(r, HalfDiagonal(p.photoWidth, p.photoHeight));
}

bool SameCircle(const PreviewCircle& a, const PreviewCircle& b) {
    // round is not compared; neither edit changes it.
    return a.centreX == b.centreX && a.centreY == b.centreY && a.radiusInner == b.radiusInner &&
           a.radiusOuter == b.radiusOuter && a.north == b.north;
}

bool IsInnerPart(int part) { return part == kPartInnerFalling || part == kPartInnerRising; }
bool IsOuterPart(int part) { return part == kPartOuterFalling || part == kPartOuterRising; }

}  // namespace

int ZoomUsed(int chosen, int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    // A chosen zoom is capped at 1000. The automatic fit takes 95 % of the window-to-picture ratio
    // on each axis and keeps the smaller, truncated. A 800 × 600 window and a 4000 × 3000 picture
    // give 19 on both axes, so 19 %.
    if (chosen > 0) return std::min(chosen, kMaxChosenZoom);
    // Without a picture size there is nothing to fit, so the 95 % limit itself is returned.
    if (pictureWidth <= 0 || pictureHeight <= 0) return kAutomaticZoomLimit;
    const int across = MulDiv(std::max(windowWidth, 0), kAutomaticZoomLimit, pictureWidth);
    const int down = MulDiv(std::max(windowHeight, 0), kAutomaticZoomLimit, pictureHeight);
    // The floor of 1 keeps zoom usable as a divisor for tiny windows or huge pictures.
    return std::max(1, std::min({across, down, kAutomaticZoomLimit}));
}

AxisPlacement PlaceAxis(int window, int scaled) {
    AxisPlacement axis;
    axis.page = std::max(window, 0);
    if (scaled <= window) {
        // Odd slack rounds down: window 500 and picture 301 give offset 99.
        axis.offset = (window - scaled) >> 1;
        return axis;
    }
    // range is how far the page can scroll; start aims at the picture's middle, capped at range.
    // Window 400 and picture 1000 give range 600 and start 300.
    axis.range = scaled - window;
    axis.start = std::min(scaled / 2 - window / 2, axis.range);
    return axis;
}

int HitTest(const PreviewCircle& circle, const PreviewPlacement& p, int x, int y) {
    // Parts are tried in a fixed order, so where zones overlap the earlier one wins: north line,
    // centre, horizontal line, vertical line, outer ring, inner ring. All distances are window
    // pixels against kHitTolerance.
    int a = 0, b = 0;
    RelativeToCentre(circle, p, x, y, a, b);
    const int d = RoundedLength(a, b);
    const int c = MulDiv(circle.radiusOuter, p.zoom, 100);
    const int g = MulDiv(circle.radiusInner, p.zoom, 100);
    if (circle.round) {
        // along is the pointer's projection on the north direction and across is its distance from
        // that line; b counts downward, hence the signs. The line is live from the inner to the
        // outer radius, widened by the tolerance.
        const double along = a * std::cos(circle.north) - b * std::sin(circle.north);
        const double across = b * std::cos(circle.north) + a * std::sin(circle.north);
        if (g - kHitTolerance <= along && along <= c + kHitTolerance && std::fabs(across) <= kHitTolerance)
            return kPartNorth;
    }
    if (d < kHitTolerance) return kPartCentre;
    if (std::abs(b) <= kHitTolerance) return kPartHorizontalLine;
    if (std::abs(a) <= kHitTolerance) return kPartVerticalLine;
    // On the ring, same signs (down-right or up-left in the window) choose the falling diagonal
    // cursor, mixed signs the rising one.
    if (std::abs(d - c) <= kHitTolerance) return SameSign(a, b) ? kPartOuterFalling : kPartOuterRising;
    if (circle.round && std::abs(d - g) <= kHitTolerance) return SameSign(a, b) ? kPartInnerFalling : kPartInnerRising;
    return kPartNone;
}

PartCursor CursorForPart(int part) {
    // Each line moves the centre across itself, so the horizontal line gets the vertical cursor
    // and the vertical line the horizontal one.
    switch (part) {
    case kPartCentre:
    case kPartNorth: return PartCursor::kMove;
    case kPartHorizontalLine: return PartCursor::kVertical;
    case kPartVerticalLine: return PartCursor::kHorizontal;
    case kPartInnerFalling:
    case kPartOuterFalling: return PartCursor::kFallingDiagonal;
    case kPartInnerRising:
    case kPartOuterRising: return PartCursor::kRisingDiagonal;
    default: return PartCursor::kArrow;
    }
}

void WindowToPhoto(const PreviewPlacement& p, int x, int y, int& photoX, int& photoY) {
    // Inverts the placement: add scroll, remove offset, divide by zoom (held at 1 or more). Rows
    // are taken from offsetY and photoHeight is added to count them from the bottom. At zoom 50
    // with no offset or scroll, photoHeight 1000 and y 100: −200 + 1000 = 800.
    const int zoom = std::max(p.zoom, 1);
    photoX = MulDiv(static_cast<Wide>(p.scrollX) + x - p.offsetX, 100, zoom);
    photoY = MulDiv(static_cast<Wide>(p.offsetY) - p.scrollY - y, 100, zoom) + p.photoHeight;
}

// Six window pixels, truncated: zoom 25 gives 24, zoom 200 gives 3, and a zoom above 600 gives 0.
int EditMargin(int zoom) { return 600 / std::max(zoom, 1); }

// Zoom 25 steps 4 photo pixels; zoom 200 would give 0 without the floor of 1.
int KeyStep(int zoom) { return std::max(1, 100 / std::max(zoom, 1)); }

int HalfDiagonal(int width, int height) {
    const Wide squared = static_cast<Wide>(width) * width + static_cast<Wide>(height) * height;
    // The loops correct the double square root to the exact integer root of the 64-bit sum. For
    // 3000 × 4000 the sum is 25,000,000, the root 5000 and the result 2500.
    Wide root = static_cast<Wide>(std::sqrt(static_cast<double>(squared)));
    while (root * root > squared) --root;
    while ((root + 1) * (root + 1) <= squared) ++root;
    return static_cast<int>(root / 2);
}

// Negative angles come out positive (−π/2 becomes 3π/2), and 2π itself becomes 0.
double NorthInRange(double angle) { return angle - std::floor(angle / kTwoPi) * kTwoPi; }

bool DragPart(PreviewCircle& circle, int part, const PreviewPlacement& p, int x, int y) {
    // The pointer is taken in photo pixels once, and each part changes only its own fields. The
    // centre is held m from every edge, while radii are measured from the current centre.
    const PreviewCircle before = circle;
    const int m = EditMargin(p.zoom);
    int e = 0, f = 0;
    WindowToPhoto(p, x, y, e, f);
    if (part == kPartCentre || part == kPartVerticalLine) circle.centreX = Held(e, m, p.photoWidth - m);
    if (part == kPartCentre || part == kPartHorizontalLine) circle.centreY = Held(f, m, p.photoHeight - m);
    if (IsInnerPart(part) && circle.round) circle.radiusInner = LimitedInner(circle, PointerRadius(circle, p, x, y), m);
    if (IsOuterPart(part)) circle.radiusOuter = LimitedOuter(circle, PointerRadius(circle, p, x, y), m, p);
    // The angle is taken in photo coordinates, with rows upward, so it grows counter-clockwise.
    if (part == kPartNorth && circle.round)
        circle.north = NorthInRange(std::atan2(static_cast<double>(f) - circle.centreY,
                                               static_cast<double>(e) - circle.centreX));
    return !SameCircle(before, circle);
}

bool NudgePart(PreviewCircle& circle, int part, ArrowKey key, const PreviewPlacement& p) {
    const PreviewCircle before = circle;
    // Sideways keys move centreX only for the centre or vertical line, and up and down keys move
    // centreY only for the centre or horizontal line. Any key changes a radius, growing it for
    // right or up.
    const int s = KeyStep(p.zoom), m = EditMargin(p.zoom);
    // Right and up grow radii and move the centre right and up (rows count upward).
    const bool forward = key == ArrowKey::kRight || key == ArrowKey::kUp;
    const bool sideways = key == ArrowKey::kLeft || key == ArrowKey::kRight;
    const int step = forward ? s : -s;
    if ((part == kPartCentre || part == kPartVerticalLine) && sideways)
        circle.centreX = Held(circle.centreX + step, m, p.photoWidth - m);
    if ((part == kPartCentre || part == kPartHorizontalLine) && !sideways)
        circle.centreY = Held(circle.centreY + step, m, p.photoHeight - m);
    if (IsInnerPart(part) && circle.round) circle.radiusInner = LimitedInner(circle, circle.radiusInner + step, m);
    if (IsOuterPart(part)) circle.radiusOuter = LimitedOuter(circle, circle.radiusOuter + step, m, p);
    if (part == kPartNorth && circle.round) {
        // Left and up turn north counter-clockwise, as the angle grows.
        const bool counterClockwise = key == ArrowKey::kLeft || key == ArrowKey::kUp;
        circle.north = NorthInRange(circle.north + (counterClockwise ? kNorthKeyStep : -kNorthKeyStep));
    }
    return !SameCircle(before, circle);
}

bool CircleExceeds(const PreviewCircle& circle, int width, int height) {
    const int r = circle.radiusOuter, x = circle.centreX, y = circle.centreY;
    // Compares the centre's distance to each edge with the radius: width 1000, centreX 450 and
    // radius 500 exceed on the left.
    return x < r || width - x < r || height - y < r || y < r;
}

PreviewCircle TurnCircle(const PreviewCircle& circle, int width, int height, double angle) {
    // A zero angle returns the circle untouched. Otherwise RotatePoint moves the centre, north is
    // advanced by the turn and folded into 0 … 2π, and the radii stay as they are.
    if (angle == 0) return circle;
    PreviewCircle turned = circle;
    RotatePoint(width, height, angle, circle.centreX, circle.centreY, turned.centreX, turned.centreY);
    turned.north = NorthInRange(circle.north + angle);
    return turned;
}

void TurnPointBack(int width, int height, double angle, int x, int y, int& photoX, int& photoY) {
    // Three cases: no turn, an exact quarter turn undone by swapping indices, and any other angle
    // undone by a rotation about the middles.
    if (angle == 0) {
        photoX = x;
        photoY = y;
        return;
    }
    if (IsQuarterTurn(angle)) {
        if (angle < 0) {  // the turn took (x, y) to (y, W − 1 − x)
            photoX = width - 1 - y;
            photoY = x;
        } else {  // the turn took (x, y) to (H − 1 − y, x)
            photoX = y;
            photoY = height - 1 - x;
        }
        return;
    }
    int turnedWidth = 0, turnedHeight = 0;
    RotatedSize(width, height, angle, turnedWidth, turnedHeight);
    const double c = std::cos(angle), s = std::sin(angle);
    // Offsets are taken from the turned picture's integer middle and rotated by −angle onto the
    // photograph's real middle, then rounded.
    const double dx = x - turnedWidth / 2, dy = y - turnedHeight / 2;
    photoX = static_cast<int>(std::lround(width / 2.0 + c * dx + s * dy));
    photoY = static_cast<int>(std::lround(height / 2.0 + c * dy - s * dx));
}

}  // namespace corvato
