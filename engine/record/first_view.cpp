/*
 * Derives a panorama's first view from its record: a fixed starting zoom, the azimuth midway
 * across the horizontal range, and whether the record spans the whole sphere.
 */
#include "record/first_view.h"

#include "record/panorama_view.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kSphereEdge = 1.5;
}  // namespace

double FirstViewZoom() { return std::tan(kPi / 8) / std::tan(kQuarterPi); }

double MiddleAzimuth(const PanoramaView& record) {
    const double right = record.dAngleRight;
    const double left = record.dAngleLeft;
    if (right == left) return 0;
    const double mean = (right + left) / 2;
    if (right < left) return mean;
    // The range passes azimuth 0: its middle lies opposite the plain mean.
    double middle = mean + kPi;
    // Adding π can pass 2π, so it wraps back into [0, 2π). For example, a mean of 4 gives 7.14,
    // which wraps to 0.86.
    if (middle >= kTwoPi) middle -= kTwoPi;
    return middle;
}

bool IsFullSphere(const PanoramaView& record) {
    return record.dAngleRight == record.dAngleLeft && record.dAngleAbove > kSphereEdge &&
           record.dAngleBelow < -kSphereEdge;
}
