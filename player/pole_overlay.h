// The picture laid over the zenith and the nadir of a panorama that the user may look straight up
// or down into: a round, softly edged medallion that hides where the picture's rows meet.
#pragma once

class Bitmap32;
class QImage;

inline constexpr int kPoleOverlaySize = 128;

// The 128 × 128 picture with alpha (unpremultiplied ARGB32).
QImage DrawPoleOverlayImage();
// The same as a bottom-up 32-bit picture with alpha in the fourth byte; null when memory runs out.
Bitmap32* CreatePoleOverlay();
