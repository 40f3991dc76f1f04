// Overlays: small 32-bit pictures with alpha shown as flat rectangles facing the viewer at a given
// direction, drawn by interpolating overlay coordinates between nodes every 16 pixels, and the hit
// test that says whether a view pixel shows an opaque enough part of one.
#include "view/view_renderer.h"

#include "view/view_math.h"
#include "view/view_sampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace view_math;

namespace {

// The overlay's own frame: x to its right, y up, z from the viewer through its centre; its plane
// lies at z = distance (in overlay pixels). A view ray is turned into it by the view's elevation,
// then the difference of the azimuths, then the overlay's elevation.
struct OverlayFrame {
    double sinPhi, cosPhi;      // view elevation
    double sinDelta, cosDelta;  // view azimuth − overlay azimuth
    double sinE, cosE;          // overlay elevation
    double focal;
    double distance;
    double halfW, halfH;  // overlay half size in pixels
};

bool MakeFrame(const ViewRenderer& r, const Bitmap32* overlay, double azimuth, double elevation, double size,
               OverlayFrame& f) {
    if (overlay == nullptr || overlay->GetRows() == nullptr || overlay->Width() <= 0 || overlay->Height() <= 0)
        return false;
    if (!std::isfinite(azimuth) || !std::isfinite(elevation) || !(size > 0) || !(size < 4.5)) return false;
    const double a = Mod2Pi(azimuth);
    const double e = WrapElevation(elevation);
    f.sinPhi = std::sin(r.GetElevation());
    f.cosPhi = std::cos(r.GetElevation());
    const double delta = r.GetAzimuth() - a;
    f.sinDelta = std::sin(delta);
    f.cosDelta = std::cos(delta);
    f.sinE = std::sin(e);
    f.cosE = std::cos(e);
    f.focal = r.GetFocalLength();
    f.halfW = overlay->Width() / 2.0;
    f.halfH = overlay->Height() / 2.0;
    f.distance = std::hypot(f.halfW, f.halfH) / std::tan(size * kPi / 9);
    return std::isfinite(f.distance) && f.distance > 0;
}

// View ray (dx, dy, F) in the overlay's frame.
void ViewRayToOverlay(const OverlayFrame& f, double dx, double dy, double& ox, double& oy, double& oz) {
    const double depth = f.focal * f.cosPhi - dy * f.sinPhi;
    const double height = dy * f.cosPhi + f.focal * f.sinPhi;
    const double forward = depth * f.cosDelta + dx * f.sinDelta;
    ox = dx * f.cosDelta - depth * f.sinDelta;
    oz = forward * f.cosE + height * f.sinE;
    oy = height * f.cosE - forward * f.sinE;
}

// A point of the overlay's frame in view coordinates (x right, y up, z along the view axis).
void OverlayPointToView(const OverlayFrame& f, double ox, double oy, double oz, double& vx, double& vy,
                        double& vz) {
    const double forward = oz * f.cosE - oy * f.sinE;
    const double height = oz * f.sinE + oy * f.cosE;
    vx = forward * f.sinDelta + ox * f.cosDelta;
    const double depth = forward * f.cosDelta - ox * f.sinDelta;
    vz = depth * f.cosPhi + height * f.sinPhi;
    vy = height * f.cosPhi - depth * f.sinPhi;
}

// Overlay coordinates (from its bottom-left corner) of a view ray, in 14.18 fixed point; a ray that
// misses the plane gets the overlay's corner on the side its coordinates point to.
void NodeCoordinates(const OverlayFrame& f, double dx, double dy, std::int64_t& nx, std::int64_t& ny) {
    double ox, oy, oz;
    ViewRayToOverlay(f, dx, dy, ox, oy, oz);
    double px, py;
    if (oz > 0) {
        // Rays nearly parallel to the plane meet it very far out; beyond a million pixels every
        // position is equally outside.
        constexpr double kFar = 1e6;
        px = std::clamp(ox * f.distance / oz, -kFar, kFar);
        py = std::clamp(oy * f.distance / oz, -kFar, kFar);
    } else {
        px = ox >= 0 ? f.halfW : -f.halfW;
        py = oy >= 0 ? f.halfH : -f.halfH;
    }
    nx = TruncToInt64((px + f.halfW) * kFixedOne);
    ny = TruncToInt64((py + f.halfH) * kFixedOne);
}

// Node positions along one side of the box: every 16 pixels from `begin`, the last on `end`.
std::vector<int> NodePositions(int begin, int end) {
    std::vector<int> nodes;
    for (int p = begin; p < end; p += 16) nodes.push_back(p);
    nodes.push_back(end);
    return nodes;
}

template <int Mode>
void FillOverlayBlock(const std::uint8_t* const* overlayRows, std::int64_t w, std::int64_t h,
                      std::uint8_t* const* targetRows, int targetLeft, int targetBottom, int c0, int c1, int k0, int k1,
                      int drawnWidth, int drawnHeight, const std::int64_t* bottomX, const std::int64_t* bottomY,
                      const std::int64_t* topX, const std::int64_t* topY) {
    // bottomX[0], bottomX[1]: the block's bottom-left and bottom-right nodes; topX likewise.
    const int bw = c1 - c0, bh = k1 - k0;
    const std::int64_t limitX = w << kFractionBits, limitY = h << kFractionBits;
    const int rowEnd = std::min(k1, drawnHeight);
    const int columnEnd = std::min(c1, drawnWidth);
    for (int k = k0; k < rowEnd; ++k) {
        const std::int64_t kl = k - k0;
        const std::int64_t leftX = bottomX[0] + kl * ((topX[0] - bottomX[0]) / bh);
        const std::int64_t leftY = bottomY[0] + kl * ((topY[0] - bottomY[0]) / bh);
        const std::int64_t rightX = bottomX[1] + kl * ((topX[1] - bottomX[1]) / bh);
        const std::int64_t rightY = bottomY[1] + kl * ((topY[1] - bottomY[1]) / bh);
        const std::int64_t stepX = (rightX - leftX) / bw, stepY = (rightY - leftY) / bw;
        std::uint8_t* out = targetRows[targetBottom + k] + static_cast<std::size_t>(targetLeft + c0) * 3;
        std::int64_t x = leftX, y = leftY;
        for (int c = c0; c < columnEnd; ++c, x += stepX, y += stepY, out += 3) {
            if (x < 0 || y < 0 || x >= limitX || y >= limitY) continue;
            const unsigned alpha = overlayRows[y >> kFractionBits][(x >> kFractionBits) * 4 + 3];
            if (alpha == 0) continue;
            std::uint8_t sample[3];
            view_sampling::Sample<Mode, kFractionBits, 4>(overlayRows, w, h, x, y, sample);
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = static_cast<std::uint8_t>((out[ch] * (256 - alpha) + sample[ch] * alpha) >> 8);
        }
    }
}

}  // namespace

bool ViewRenderer::DrawOverlay(const Bitmap32* overlay, double azimuth, double elevation, int sampleMode,
                               double size) {
    OverlayFrame f;
    if (!view_sampling::IsKnownSampleMode(sampleMode) || !MakeFrame(*this, overlay, azimuth, elevation, size, f))
        return false;
    if (target_->GetRows() == nullptr || destLeft_ + static_cast<long long>(drawnWidth_) > target_->Width() ||
        destBottom_ + static_cast<long long>(drawnHeight_) > target_->Height())
        return false;

    // 1. Out of sight: the overlay's half-diagonal plus the view's half-diagonal lie between them.
    const double cosAngle = f.cosPhi * f.cosE * f.cosDelta + f.sinPhi * f.sinE;
    const double reach = size * kPi / 9 + std::atan2(std::hypot(viewWidth_, viewHeight_) / 2, focal_);
    if (cosAngle < std::cos(reach)) return true;

    // 2. The bounding box of the projected corners, in drawn pixels (column, row from the bottom);
    // the optical axis is the drawn rectangle's middle pixel.
    const double axisC = DrawnCentreColumn(), axisK = DrawnCentreRow();
    const double spanC = std::max(axisC, drawnWidth_ - axisC), spanK = std::max(axisK, drawnHeight_ - axisK);
    double minC = 1e300, maxC = -1e300, minK = 1e300, maxK = -1e300;
    for (double sx : {-1.0, 1.0}) {
        for (double sy : {-1.0, 1.0}) {
            double vx, vy, vz;
            OverlayPointToView(f, sx * f.halfW, sy * f.halfH, f.distance, vx, vy, vz);
            double c, k;
            if (vz > 0) {
                c = axisC + std::clamp(focal_ * vx / vz, -4.0 * spanC, 4.0 * spanC);
                k = axisK + std::clamp(focal_ * vy / vz, -4.0 * spanK, 4.0 * spanK);
            } else {
                c = sx < 0 ? 0.0 : double(drawnWidth_);
                k = sy < 0 ? 0.0 : double(drawnHeight_);
            }
            minC = std::min(minC, c);
            maxC = std::max(maxC, c);
            minK = std::min(minK, k);
            maxK = std::max(maxK, k);
        }
    }
    const int c0 = static_cast<int>(std::floor(std::clamp(minC, 0.0, double(drawnWidth_))));
    const int c1 = static_cast<int>(std::ceil(std::clamp(maxC, 0.0, double(drawnWidth_))));
    const int k0 = static_cast<int>(std::floor(std::clamp(minK, 0.0, double(drawnHeight_))));
    const int k1 = static_cast<int>(std::ceil(std::clamp(maxK, 0.0, double(drawnHeight_))));
    if (c0 >= c1 || k0 >= k1 || c0 >= drawnWidth_ || k0 >= drawnHeight_) return true;

    // 3. Overlay coordinates at the nodes.
    const std::vector<int> columns = NodePositions(c0, c1);
    const std::vector<int> rows = NodePositions(k0, k1);
    const std::size_t nc = columns.size();
    std::vector<std::int64_t> nodeX(nc * rows.size()), nodeY(nc * rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < nc; ++j)
            NodeCoordinates(f, columns[j] - axisC, rows[i] - axisK, nodeX[i * nc + j], nodeY[i * nc + j]);

    // 4. The blocks, clipped to the drawn rectangle.
    const std::int64_t w = overlay->Width(), h = overlay->Height();
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        if (rows[i] >= drawnHeight_) break;
        for (std::size_t j = 0; j + 1 < nc; ++j) {
            if (columns[j] >= drawnWidth_) break;
            const std::int64_t bottomX[2] = {nodeX[i * nc + j], nodeX[i * nc + j + 1]};
            const std::int64_t bottomY[2] = {nodeY[i * nc + j], nodeY[i * nc + j + 1]};
            const std::int64_t topX[2] = {nodeX[(i + 1) * nc + j], nodeX[(i + 1) * nc + j + 1]};
            const std::int64_t topY[2] = {nodeY[(i + 1) * nc + j], nodeY[(i + 1) * nc + j + 1]};
            const auto fill = [&](auto modeTag) {
                FillOverlayBlock<decltype(modeTag)::value>(overlay->GetRows(), w, h, target_->GetRows(), destLeft_,
                                                           destBottom_, columns[j], columns[j + 1], rows[i],
                                                           rows[i + 1], drawnWidth_, drawnHeight_, bottomX, bottomY,
                                                           topX, topY);
            };
            switch (sampleMode) {
                case kSampleNearest: fill(std::integral_constant<int, kSampleNearest>{}); break;
                case kSampleBilinear: fill(std::integral_constant<int, kSampleBilinear>{}); break;
                default: fill(std::integral_constant<int, kSampleVerticalLinear>{}); break;
            }
        }
    }
    return true;
}

bool ViewRenderer::HitOverlay(int x, int y, const Bitmap32* overlay, double azimuth, double elevation, int threshold,
                              double size) const {
    OverlayFrame f;
    if (!MakeFrame(*this, overlay, azimuth, elevation, size, f)) return false;
    const double dx = static_cast<double>(x) - DrawnCentreColumn();
    const double dy = static_cast<double>(drawnHeight_ - DrawnCentreRow()) - y;
    double ox, oy, oz;
    ViewRayToOverlay(f, dx, dy, ox, oy, oz);
    if (!(oz > 0)) return false;
    const double px = ox * f.distance / oz;
    const double py = oy * f.distance / oz;
    if (!(px > -f.halfW && px < f.halfW && py > -f.halfH && py < f.halfH)) return false;
    const int ix = std::min(static_cast<int>(px + f.halfW), overlay->Width() - 1);
    const int iy = std::min(static_cast<int>(py + f.halfH), overlay->Height() - 1);
    return overlay->GetRows()[iy][ix * 4 + 3] >= static_cast<unsigned>(threshold & 0xFF);
}
