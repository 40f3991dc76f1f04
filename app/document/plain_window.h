// The rectangle of an ordinary picture that is shown, in source pixels, and how the viewer moves,
// zooms and fits it. Arithmetic is integer and truncating, as the stored windows expect.
#pragma once

struct PlainWindow {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

inline constexpr double kPlainMagnificationMin = 1.0;
inline constexpr double kPlainMagnificationMax = 20.0;

// Moves the window by dx (dy) source pixels, stopping at the picture's edges.
void PanPlainWindow(PlainWindow& window, int dx, int sourceWidth);
void ScrollPlainWindow(PlainWindow& window, int dy, int sourceHeight);
// The smaller of the two ratios source / window; 0 for an empty window or picture.
double GetPlainWindowMagnification(const PlainWindow& window, int sourceWidth, int sourceHeight);
// Sets the magnification (clamped to 1 … 20) keeping the window's aspect and centre; returns the
// magnification used. An empty window or picture is left alone.
double SetPlainWindowMagnification(PlainWindow& window, double magnification, int sourceWidth, int sourceHeight);
// Shapes the window to the aspect of a target of targetWidth × targetHeight pixels. False (window
// unchanged) for an empty window, picture or target.
bool FitPlainWindow(PlainWindow& window, int targetWidth, int targetHeight, int sourceWidth, int sourceHeight);
// A window that does not lie inside the picture (empty, negative, too large) becomes the whole
// picture at (0, 0).
void KeepPlainWindowInside(PlainWindow& window, int sourceWidth, int sourceHeight);
