// What every program that shows a panorama agrees on: the view it starts with, and whether a
// panorama covers the whole sphere.
#pragma once

struct PanoramaView;

// The first zoom: tan(π/8) / tan(π/4), a horizontal field of view of 90°.
double FirstViewZoom();

// The azimuth in the middle of the panorama's horizontal range (0 for a full circle, whose two side
// angles are equal): the first view's direction.
double MiddleAzimuth(const PanoramaView& record);

// A panorama that covers the whole sphere: both side angles equal, the top above 1.5 rad and the
// bottom below −1.5 rad.
bool IsFullSphere(const PanoramaView& record);
