// The projection itself: the exact mapping of a view point to panorama coordinates, the grid of
// those mappings every 16 pixels, and the two pixel <-> direction mappings.
#include "view/view_renderer.h"

#include "view/view_math.h"

#include <cmath>

using namespace view_math;


void ViewRenderer::ExactGridPoint(double vx, double vy, std::int64_t& gx, std::int64_t& gy) const {
    ProjectViewPoint(vx, vy, std::sin(elevation_), std::cos(elevation_), focal_, horizontalScale_, verticalScale_,
                     TruncToInt64(record_.dAngleBelow * verticalScale_), gx, gy);
}

void ViewRenderer::RebuildGrid() {
    if (panorama_ == nullptr || !gridX_) return;
    const double sinPhi = std::sin(elevation_);
    const double cosPhi = std::cos(elevation_);
    const std::int64_t belowOffset = TruncToInt64(record_.dAngleBelow * verticalScale_);
    // The nodes start at the drawn rectangle's bottom-left pixel, which lies in the middle of the
    // rounded-up view; the bottom node row is that of the first drawn row.
    const double left = -DrawnCentreColumn();
    const double top = (viewHeight_ - DrawnCentreRow());
    for (int i = 0; i < gridRows_; ++i) {
        const double y = top - 16.0 * i;
        std::int64_t* rowX = gridX_.get() + static_cast<std::size_t>(i) * gridColumns_;
        std::int64_t* rowY = gridY_.get() + static_cast<std::size_t>(i) * gridColumns_;
        for (int j = 0; j < gridColumns_; ++j) {
            ProjectViewPoint(left + 16.0 * j, y, sinPhi, cosPhi, focal_, horizontalScale_, verticalScale_,
                             belowOffset, rowX[j], rowY[j]);
        }
    }
}

void ViewRenderer::ViewPixelToAngles(int x, int y, double& azimuth, double& elevation) const {
    const double dx = static_cast<double>(x) - DrawnCentreColumn();
    const double dy = static_cast<double>(drawnHeight_ - DrawnCentreRow()) - y;
    const double sinPhi = std::sin(elevation_);
    const double cosPhi = std::cos(elevation_);
    const double depth = focal_ * cosPhi - dy * sinPhi;
    azimuth = Mod2Pi(azimuth_ - std::atan2(dx, depth));
    elevation = std::atan2(dy * cosPhi + focal_ * sinPhi, std::sqrt(depth * depth + dx * dx));
}

bool ViewRenderer::AnglesToViewPixel(double azimuth, double elevation, int& x, int& y) const {
    if (!std::isfinite(azimuth) || !std::isfinite(elevation)) return false;
    const double u = azimuth - azimuth_;
    const double sinPhi = std::sin(elevation_), cosPhi = std::cos(elevation_);
    const double ce = std::cos(elevation), se = std::sin(elevation);
    const double cu = std::cos(u), su = std::sin(u);
    const double forward = ce * cu * cosPhi + se * sinPhi;  // x′: along the view axis
    const double side = ce * su;                            // to the left of the view axis
    const double theta = std::atan2(side, forward);
    const double vertical = std::atan2(se * cosPhi - ce * cu * sinPhi, std::sqrt(forward * forward + side * side));
    const double limit = std::atan2(4096.0, focal_);
    if (!(std::fabs(theta) < limit) || !(std::fabs(vertical) < limit)) return false;
    const double across = focal_ * std::tan(theta);
    const double up = std::sqrt(across * across + focal_ * focal_) * std::tan(vertical);
    // Within the limit both stay below 4096·√(1 + (4096/F)²); only an absurdly short focal length
    // could leave the range of a pixel number.
    constexpr double kPixelLimit = 1073741824.0;  // 2^30
    if (!(std::fabs(across) < kPixelLimit) || !(std::fabs(up) < kPixelLimit)) return false;
    x = DrawnCentreColumn() - static_cast<int>(across);
    y = (drawnHeight_ - DrawnCentreRow()) - static_cast<int>(up);
    return true;
}
