// Turning a photograph by the rotation slider's angle before it is converted, and moving the lens
// circle and the fisheye's shaded sides with it.
#pragma once

#include "picture/bitmap.h"

// Slider positions −100 … 100 give −position · π/2 · 0.01 radians; ±100 are exact quarter turns.
double RotationAngleForPosition(int position);
bool IsQuarterTurn(double angle);

// A new picture holding `photo` turned by `angle` radians; null on failure (the photograph is then
// left as it was). An exact quarter turn moves pixels one by one; other angles resample with a cubic
// B-spline inside, bilinear weights near the edge and white outside.
Bitmap24* RotatePhoto(const Bitmap24& photo, double angle);

// Size of the turned picture for a width × height photograph.
void RotatedSize(int width, int height, double angle, int& rotatedWidth, int& rotatedHeight);

// Where a point of the photograph (column, memory row) lies in the turned picture.
void RotatePoint(int width, int height, double angle, int x, int y, int& rotatedX, int& rotatedY);

// The fisheye's shade ratios follow the turn: each photo side's ratio goes to the side it lies on
// afterwards. Order of the arrays: left, right, above, below.
void RotateShadeSides(double angle, const double photoSides[4], double panoramaSides[4]);
