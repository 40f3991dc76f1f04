// The texts of the frame-info window: the live view's direction and fields of view in degrees.
#pragma once

#include <QString>

namespace snapshot {

// An angle in degrees as the window shows it: "%6.1f" of floor(angle × 1800 / π + 0.5) × 0.1.
// A direction (`isDirection`) above π is shown as direction − 2π.
QString AngleText(double angle, bool isDirection);

// String 401: horizontal direction, vertical direction and horizontal field of view.
QString DirectionInfoText(double azimuth, double elevation, double horizontalFieldOfView);
// String 402: horizontal and vertical field of view.
QString FieldOfViewInfoText(double horizontalFieldOfView, double verticalFieldOfView);

}  // namespace snapshot
