// The panorama parameter record: which angles a panorama picture covers, what may be shown, where
// the viewer looks, and the fisheye lens data. Angles in radians.
#pragma once

#include "lens/lens_curve.h"

struct PanoramaView {
    double dAngleRight = 0;   // horizontal limits; both 0 means a full circle
    double dAngleLeft = 0;
    double dAngleAbove = 1.5707963267948966;   // elevation of the top edge
    double dAngleBelow = -1.5707963267948966;  // elevation of the bottom edge (memory row 0)
    double dVisibleAngleAbove = 0;  // 0 with dVisibleAngleBelow = 0: no limit
    double dVisibleAngleBelow = 0;
    double dVisibleAngleLeft = 0;   // 0 with dVisibleAngleRight = 0: no limit
    double dVisibleAngleRight = 0;
    double dViewerHorizontalAngle = 0;
    double dViewerVerticalAngle = 0;
    double dViewerZoomRatio = 0;
    double dRadiusAngle = 0;        // fisheye: angle from the lens axis at the outer radius; else 0
    double dShadeRatioAbove = 0;
    double dShadeRatioBelow = 0;
    double dShadeRatioLeft = 0;
    double dShadeRatioRight = 0;
    double dCurveArray[kCurvePoints] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
};
