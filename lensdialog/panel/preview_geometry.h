// The arithmetic of the photograph preview, without any window: how large the photograph is shown
// and where, which part of the lens circle lies under the pointer, and what dragging a part or
// pressing an arrow key does to the circle. The preview widget only wires events to these.
//
// Window coordinates run down from the window's top-left corner; photo coordinates are photo
// pixels with rows counted from the photograph's bottom row, as the lens records keep them.
#pragma once

namespace corvato {

// The lens circle as the preview edits it.
struct PreviewCircle {
    bool round = false;   // a round lens (ring and north line); otherwise a fisheye disc
    int centreX = 0;
    int centreY = 0;
    int radiusInner = 0;  // round lens only
    int radiusOuter = 0;
    double north = 0;     // round lens only: the north direction, radians
};

// Where the (possibly turned) photograph sits in the window.
struct PreviewPlacement {
    int zoom = 100;       // percent in use, at least 1
    int offsetX = 0;      // the picture's top-left corner in the window before scrolling
    int offsetY = 0;
    int scrollX = 0;
    int scrollY = 0;
    int photoWidth = 0;   // the size the circle refers to (the turned size while turned)
    int photoHeight = 0;
};

// The parts of the circle that the pointer can take hold of.
enum CirclePart {
    kPartNone = 0,
    kPartCentre = 1,
    kPartHorizontalLine = 2,  // moves the centre up and down
    kPartVerticalLine = 3,    // moves the centre left and right
    kPartInnerFalling = 4,    // inner circle, top-left or bottom-right quarter
    kPartInnerRising = 5,     // inner circle, the other two quarters
    kPartOuterFalling = 6,
    kPartOuterRising = 7,
    kPartNorth = 8,
};

inline constexpr int kMaxChosenZoom = 1000;
inline constexpr int kAutomaticZoomLimit = 95;
inline constexpr int kHitTolerance = 6;   // window pixels
inline constexpr int kScrollLineStep = 16;
inline constexpr int kKeyPauseMs = 500;
inline constexpr double kNorthKeyStep = 0.017453292519943295;  // one degree

// The zoom in use: `chosen` when not 0, else the largest that shows the whole picture at most at
// 95 % (integer percent). Never below 1, so that photo-pixel arithmetic can divide by it.
int ZoomUsed(int chosen, int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

// One direction of the window: a picture smaller than the window is centred; a larger one scrolls
// over `range` with a page of the window's size, starting in the middle.
struct AxisPlacement {
    int offset = 0;
    int range = 0;
    int page = 0;
    int start = 0;
};
AxisPlacement PlaceAxis(int window, int scaled);

// The part under the window point (x, y), or kPartNone.
int HitTest(const PreviewCircle& circle, const PreviewPlacement& placement, int x, int y);

// Pointer shapes, one per kind of part.
enum class PartCursor { kArrow, kMove, kVertical, kHorizontal, kFallingDiagonal, kRisingDiagonal };
PartCursor CursorForPart(int part);

// The window point in photo pixels (rows from the bottom), truncated as the edits take it.
void WindowToPhoto(const PreviewPlacement& placement, int x, int y, int& photoX, int& photoY);

// The margin that keeps the centre off the photograph's edge and the radii apart: 6 window pixels
// in photo pixels.
int EditMargin(int zoom);
// One arrow-key step: one window pixel in photo pixels, at least 1.
int KeyStep(int zoom);
// Half the diagonal of a width × height photograph, integer square root.
int HalfDiagonal(int width, int height);
// `angle` brought into 0 … 2π.
double NorthInRange(double angle);

// Moves `part` of the circle to the pointer at window point (x, y). True when centre, radii or
// north changed.
bool DragPart(PreviewCircle& circle, int part, const PreviewPlacement& placement, int x, int y);

enum class ArrowKey { kLeft, kRight, kUp, kDown };
// One arrow-key step on `part`. True when the circle changed.
bool NudgePart(PreviewCircle& circle, int part, ArrowKey key, const PreviewPlacement& placement);

// True when the disc of `circle` does not lie wholly inside a width × height photograph.
bool CircleExceeds(const PreviewCircle& circle, int width, int height);

// The circle as it lies on the photograph turned by `angle` (the turn of the rotation slider).
PreviewCircle TurnCircle(const PreviewCircle& circle, int width, int height, double angle);
// Where a point of the turned picture lies on the unturned width × height photograph.
void TurnPointBack(int width, int height, double angle, int x, int y, int& photoX, int& photoY);

}  // namespace corvato
