#include "lens_circle_detect.h"

#include "picture/bitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvato {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWorkSide = 800;  // the reduced picture the edges are first looked for on
constexpr int kRays = 720;

struct Point {
    double x, y;
};

// Luminance of one blue-green-red pixel.
inline float Luma(const std::uint8_t* p) { return 0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2]; }

// A luminance plane in memory order (row 0 = bottom line).
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    float At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
    // Bilinear between pixel centres; NaN outside the plane.
    float Sample(double x, double y) const {
        if (!(x >= 0 && y >= 0 && x <= width - 1 && y <= height - 1)) return NAN;
        const int x0 = std::min(static_cast<int>(x), width - 2 < 0 ? 0 : width - 2);
        const int y0 = std::min(static_cast<int>(y), height - 2 < 0 ? 0 : height - 2);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const float fx = static_cast<float>(x - x0), fy = static_cast<float>(y - y0);
        const float top = At(x0, y1) + (At(x1, y1) - At(x0, y1)) * fx;
        const float bottom = At(x0, y0) + (At(x1, y0) - At(x0, y0)) * fx;
        return bottom + (top - bottom) * fy;
    }
};

// The photograph reduced by whole blocks of factor × factor pixels, then smoothed over 3 × 3, so that
// noise and fine texture do not pass for edges.
Plane ReducedLuminance(const Bitmap24& photo, int factor) {
    Plane block;
    block.width = std::max(1, photo.Width() / factor);
    block.height = std::max(1, photo.Height() / factor);
    block.values.assign(static_cast<std::size_t>(block.width) * block.height, 0.0f);
    std::uint8_t* const* rows = photo.GetRows();
    const float scale = 1.0f / static_cast<float>(factor * factor);
    for (int by = 0; by < block.height; ++by)
        for (int dy = 0; dy < factor && by * factor + dy < photo.Height(); ++dy) {
            const std::uint8_t* row = rows[by * factor + dy];
            float* out = &block.values[static_cast<std::size_t>(by) * block.width];
            for (int bx = 0; bx < block.width; ++bx) {
                float sum = 0;
                for (int dx = 0; dx < factor && bx * factor + dx < photo.Width(); ++dx)
                    sum += Luma(row + 3 * (bx * factor + dx));
                out[bx] += sum * scale;
            }
        }
    Plane smooth = block;
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x) {
            float sum = 0;
            int count = 0;
            for (int j = std::max(0, y - 1); j <= std::min(block.height - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(block.width - 1, x + 1); ++i) sum += block.At(i, j), ++count;
            smooth.values[static_cast<std::size_t>(y) * block.width + x] = sum / static_cast<float>(count);
        }
    return smooth;
}

// Luminance of the full photograph at a point, bilinear, averaged with its neighbours one pixel to
// either side across the ray (tx, ty): single pixels are too noisy to place an edge by. NaN when any
// of it lies off the photograph.
float PhotoSample(const Bitmap24& photo, double x, double y, double tx, double ty) {
    std::uint8_t* const* rows = photo.GetRows();
    float sum = 0;
    for (int k = -1; k <= 1; ++k) {
        const double px = x + k * tx, py = y + k * ty;
        if (!(px >= 0 && py >= 0 && px <= photo.Width() - 1 && py <= photo.Height() - 1)) return NAN;
        const int x0 = std::min(static_cast<int>(px), std::max(0, photo.Width() - 2));
        const int y0 = std::min(static_cast<int>(py), std::max(0, photo.Height() - 2));
        const int x1 = std::min(x0 + 1, photo.Width() - 1), y1 = std::min(y0 + 1, photo.Height() - 1);
        const float fx = static_cast<float>(px - x0), fy = static_cast<float>(py - y0);
        const float a = Luma(rows[y0] + 3 * x0), b = Luma(rows[y0] + 3 * x1);
        const float c = Luma(rows[y1] + 3 * x0), d = Luma(rows[y1] + 3 * x1);
        sum += (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
    }
    return sum / 3;
}

bool Refuse(CircleDetection& result, CircleProblem why) {
    static const char* const kSentences[] = {
        "",
        "only fisheye and round lenses have a lens circle to find",
        "the photograph is too small to find a lens circle on",
        "the photograph has no dark surround: the lens image seems to fill it",
        "the photograph is too dark to tell its picture from the dark surround of the lens",
        "too little of the lens circle's edge lies on the photograph to tell the circle",
        "the lens circle's edge is not sharp enough on the photograph to place the circle",
        "the edge of the picture is not round: it does not look like a lens circle",
    };
    result.found = false;
    result.why = why;
    result.problem = kSentences[static_cast<int>(why)];
    return false;
}

struct Levels {
    float dark = 0;       // the surround
    float threshold = 0;  // above it is picture
};

bool FindLevels(const Plane& plane, Levels& levels, CircleDetection& result) {
    std::array<std::size_t, 257> histogram{};
    for (const float v : plane.values) ++histogram[static_cast<std::size_t>(std::clamp(v, 0.0f, 256.0f))];
    const std::size_t total = plane.values.size();
    auto percentile = [&](double share, int from) {
        std::size_t count = 0, wanted = 0;
        for (int i = from; i <= 256; ++i) wanted += histogram[i];
        wanted = static_cast<std::size_t>(wanted * share);
        for (int i = from; i <= 256; ++i)
            if ((count += histogram[i]) > wanted) return static_cast<float>(i);
        return 256.0f;
    };
    levels.dark = percentile(0.01, 0);
    if (levels.dark > 64) return Refuse(result, CircleProblem::kNoDarkSurround);
    const int pictureFrom = std::min(256, static_cast<int>(levels.dark) + 12);
    std::size_t picture = 0;
    for (int i = pictureFrom; i <= 256; ++i) picture += histogram[i];
    if (picture < total / 20) return Refuse(result, CircleProblem::kTooDark);
    const float content = percentile(0.5, pictureFrom);
    levels.threshold = levels.dark + std::clamp(0.25f * (content - levels.dark), 6.0f, 40.0f);
    std::size_t darker = 0;
    for (const float v : plane.values) darker += v < levels.threshold;
    if (darker < total / 50) return Refuse(result, CircleProblem::kNoDarkSurround);
    return true;
}

// Weighted least squares circle through the points: first algebraically, then by the distances
// themselves, each round weighing points down by how far they lie off (Tukey's biweight), so that
// rays that met a dark patch of the picture instead of the rim do not pull the circle in.
bool FitCircle(const std::vector<Point>& points, double& cx, double& cy, double& r) {
    if (points.size() < 8) return false;
    std::vector<double> weights(points.size(), 1.0);
    auto algebraic = [&]() {
        // x² + y² + D x + E y + F = 0, normal equations of the 3 unknowns.
        double m[3][4] = {};
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double w = weights[i];
            if (w <= 0) continue;
            const double x = points[i].x - cx, y = points[i].y - cy, z = -(x * x + y * y);
            const double row[3] = {x, y, 1};
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) m[a][b] += w * row[a] * row[b];
                m[a][3] += w * row[a] * z;
            }
        }
        for (int col = 0; col < 3; ++col) {
            int pivot = col;
            for (int k = col + 1; k < 3; ++k)
                if (std::abs(m[k][col]) > std::abs(m[pivot][col])) pivot = k;
            if (std::abs(m[pivot][col]) < 1e-12) return false;
            std::swap(m[col], m[pivot]);
            for (int k = 0; k < 3; ++k) {
                if (k == col) continue;
                const double f = m[k][col] / m[col][col];
                for (int c = col; c < 4; ++c) m[k][c] -= f * m[col][c];
            }
        }
        const double d = m[0][3] / m[0][0], e = m[1][3] / m[1][1], f = m[2][3] / m[2][2];
        const double nx = cx - d / 2, ny = cy - e / 2, rr = d * d / 4 + e * e / 4 - f;
        if (!(rr > 0)) return false;
        cx = nx, cy = ny, r = std::sqrt(rr);
        return true;
    };
    cx = points[0].x, cy = points[0].y;  // a shift for the sums' precision only
    if (!algebraic()) return false;
    std::vector<double> residuals(points.size());
    for (int round = 0; round < 12; ++round) {
        for (std::size_t i = 0; i < points.size(); ++i)
            residuals[i] = std::hypot(points[i].x - cx, points[i].y - cy) - r;
        std::vector<double> magnitudes(residuals.size());
        for (std::size_t i = 0; i < residuals.size(); ++i) magnitudes[i] = std::abs(residuals[i]);
        std::nth_element(magnitudes.begin(), magnitudes.begin() + magnitudes.size() / 2, magnitudes.end());
        const double scale = std::max(0.5, 1.4826 * magnitudes[magnitudes.size() / 2]);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double u = residuals[i] / (4.685 * scale);
            weights[i] = std::abs(u) < 1 ? (1 - u * u) * (1 - u * u) : 0;
        }
        // One Gauss–Newton step on the distances.
        double a[3][4] = {};
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (weights[i] <= 0) continue;
            const double dx = points[i].x - cx, dy = points[i].y - cy, d = std::hypot(dx, dy);
            if (d < 1e-9) continue;
            const double row[3] = {-dx / d, -dy / d, -1};
            for (int p = 0; p < 3; ++p) {
                for (int q = 0; q < 3; ++q) a[p][q] += weights[i] * row[p] * row[q];
                a[p][3] -= weights[i] * row[p] * (d - r);
            }
        }
        for (int col = 0; col < 3; ++col) {
            int pivot = col;
            for (int k = col + 1; k < 3; ++k)
                if (std::abs(a[k][col]) > std::abs(a[pivot][col])) pivot = k;
            if (std::abs(a[pivot][col]) < 1e-12) return false;
            std::swap(a[col], a[pivot]);
            for (int k = 0; k < 3; ++k) {
                if (k == col) continue;
                const double f = a[k][col] / a[col][col];
                for (int c = col; c < 4; ++c) a[k][c] -= f * a[col][c];
            }
        }
        cx += a[0][3] / a[0][0], cy += a[1][3] / a[1][1], r += a[2][3] / a[2][2];
        if (!(r > 0) || !std::isfinite(cx) || !std::isfinite(cy)) return false;
    }
    return true;
}

// How evenly the points surround (cx, cy): 0 for all around, 1 for all in one direction.
double OneSidedness(const std::vector<Point>& points, double cx, double cy) {
    double sx = 0, sy = 0;
    for (const Point& p : points) {
        const double d = std::hypot(p.x - cx, p.y - cy);
        if (d > 0) sx += (p.x - cx) / d, sy += (p.y - cy) / d;
    }
    return points.empty() ? 1 : std::hypot(sx, sy) / static_cast<double>(points.size());
}

// The rim on each ray of the reduced picture, looked for from outside in (outer circle) or from
// the centre out (inner circle): where at least two pixels of picture begin. A ray that starts in
// picture (the circle runs off the photograph there, or the centre is not dark) has no rim.
std::vector<Point> CoarseRim(const Plane& plane, const Levels& levels, double cx, double cy, bool fromOutside,
                             double limit) {
    std::vector<Point> rim;
    for (int i = 0; i < kRays; ++i) {
        const double a = 2 * kPi * i / kRays, dx = std::cos(a), dy = std::sin(a);
        double far = limit;  // where the ray leaves the plane
        if (dx > 1e-12) far = std::min(far, (plane.width - 1 - cx) / dx);
        if (dx < -1e-12) far = std::min(far, -cx / dx);
        if (dy > 1e-12) far = std::min(far, (plane.height - 1 - cy) / dy);
        if (dy < -1e-12) far = std::min(far, -cy / dy);
        if (!(far > 2)) continue;
        auto picture = [&](double t) {
            const float v = plane.Sample(cx + t * dx, cy + t * dy);
            return v == v && v >= levels.threshold;
        };
        const double step = 0.5, start = fromOutside ? far : 0, end = fromOutside ? 0 : far;
        const double dir = fromOutside ? -step : step;
        if (picture(start) || picture(start + dir)) continue;
        for (double t = start + dir; fromOutside ? t > end : t < end; t += dir)
            if (picture(t) && picture(t + dir) && picture(t + 2 * dir) && picture(t + 3 * dir)) {
                rim.push_back({cx + t * dx, cy + t * dy});
                break;
            }
    }
    return rim;
}

// The rim on each ray near radius `radius` around (cx, cy) of the full photograph: where the
// luminance passes half way between the picture just inside the rim and the surround.
std::vector<Point> FineRim(const Bitmap24& photo, const Levels& levels, double cx, double cy, double radius,
                           double window, bool outer) {
    std::vector<Point> rim;
    const double step = 0.25;
    const int count = static_cast<int>(2 * window / step) + 1;
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < kRays; ++i) {
        const double a = 2 * kPi * i / kRays, dx = std::cos(a), dy = std::sin(a);
        const double first = std::max(0.0, radius - window);
        bool whole = true;
        for (int k = 0; k < count && whole; ++k) {
            const double t = first + k * step;
            values[k] = PhotoSample(photo, cx + t * dx, cy + t * dy, -dy, dx);
            whole = values[k] == values[k];
        }
        if (!whole) continue;
        // Outer rim: picture inside (small t), surround outside; the inner rim the other way round.
        auto pictureSide = [&](int k) { return outer ? k : count - 1 - k; };
        int last = -1;  // the last sample of picture seen from the picture's side
        for (int j = count - 1; j >= 0; --j)
            if (values[pictureSide(j)] >= levels.threshold) {
                last = j;
                break;
            }
        if (last < 16 || last >= count - 1) continue;
        float inside = 0;
        for (int j = last - 16; j <= last - 8; ++j) inside += values[pictureSide(j)];
        inside /= 9;
        if (inside < levels.threshold) continue;
        const float half = (inside + levels.dark) / 2;
        int j = last;
        while (j + 1 < count && values[pictureSide(j + 1)] >= half) ++j;
        while (j > 0 && values[pictureSide(j)] < half) --j;
        if (j + 1 >= count) continue;
        const float v0 = values[pictureSide(j)], v1 = values[pictureSide(j + 1)];
        const double f = v0 > v1 ? (v0 - half) / (v0 - v1) : 0.5;
        const double t = first + (outer ? (j + f) : (count - 1 - j - f)) * step;
        rim.push_back({cx + t * dx, cy + t * dy});
    }
    return rim;
}

}  // namespace

CircleDetection DetectLensCircle(const Bitmap24& photo, LensKind kind) {
    CircleDetection result;
    if (kind != LensKind::Fisheye && kind != LensKind::FisheyeAlt && kind != LensKind::Round) {
        Refuse(result, CircleProblem::kNoLensCircle);
        return result;
    }
    if (photo.Width() < 16 || photo.Height() < 16 || photo.GetRows() == nullptr) {
        Refuse(result, CircleProblem::kTooSmall);
        return result;
    }
    const int factor = std::max(1, (std::max(photo.Width(), photo.Height()) + kWorkSide - 1) / kWorkSide);
    const Plane plane = ReducedLuminance(photo, factor);
    Levels levels;
    if (!FindLevels(plane, levels, result)) return result;

    // Start from the middle of the picture, then follow the rim from the circle found so far.
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            if (plane.At(x, y) >= levels.threshold) sx += x, sy += y, ++n;
    double cx = sx / n, cy = sy / n, r = 0;
    const double diagonal = std::hypot(plane.width, plane.height);
    std::vector<Point> rim;
    for (int round = 0; round < 3; ++round) {
        rim = CoarseRim(plane, levels, cx, cy, true, 2 * diagonal);
        double nx = cx, ny = cy, nr = r;
        if (!FitCircle(rim, nx, ny, nr)) break;
        cx = nx, cy = ny, r = nr;
    }
    if (!(r > 8) || rim.size() < kRays / 8 || OneSidedness(rim, cx, cy) > 0.75) {
        Refuse(result, CircleProblem::kTooLittleEdge);
        return result;
    }

    // The same in the photograph's own pixels, to a fraction of one.
    auto toPhoto = [factor](double v) { return (v + 0.5) * factor - 0.5; };
    double fx = toPhoto(cx), fy = toPhoto(cy), fr = r * factor;
    std::vector<Point> fine;
    for (int round = 0; round < 2; ++round) {
        fine = FineRim(photo, levels, fx, fy, fr, 3.0 * factor + 4, true);
        double nx = fx, ny = fy, nr = fr;
        if (!FitCircle(fine, nx, ny, nr)) break;
        fx = nx, fy = ny, fr = nr;
    }
    if (fine.size() < kRays / 8 || OneSidedness(fine, fx, fy) > 0.75) {
        Refuse(result, CircleProblem::kEdgeNotSharp);
        return result;
    }
    std::vector<double> misfit;
    for (const Point& p : fine) misfit.push_back(std::abs(std::hypot(p.x - fx, p.y - fy) - fr));
    std::nth_element(misfit.begin(), misfit.begin() + misfit.size() / 2, misfit.end());
    if (misfit[misfit.size() / 2] > std::max(1.5, 0.01 * fr)) {
        Refuse(result, CircleProblem::kEdgeNotRound);
        return result;
    }
    result.found = true;
    result.centerX = fx, result.centerY = fy, result.outerRadius = fr;

    if (kind == LensKind::Round) {
        // The dark centre of the ring, around the same centre.
        const std::vector<Point> inner = CoarseRim(plane, levels, cx, cy, false, 0.95 * r);
        std::vector<double> radii;
        for (const Point& p : inner) radii.push_back(std::hypot(p.x - cx, p.y - cy));
        if (radii.size() >= kRays / 3) {
            std::nth_element(radii.begin(), radii.begin() + radii.size() / 2, radii.end());
            const double coarse = radii[radii.size() / 2] * factor;
            const std::vector<Point> fineInner = FineRim(photo, levels, fx, fy, coarse, 3.0 * factor + 4, false);
            std::vector<double> fineRadii;
            for (const Point& p : fineInner) fineRadii.push_back(std::hypot(p.x - fx, p.y - fy));
            if (fineRadii.size() >= kRays / 3) {
                std::nth_element(fineRadii.begin(), fineRadii.begin() + fineRadii.size() / 2, fineRadii.end());
                const double ri = fineRadii[fineRadii.size() / 2];
                if (ri > 2 && ri < 0.95 * fr) result.innerFound = true, result.innerRadius = ri;
            }
        }
    }
    return result;
}

LensPlacement PlacementOfDetection(const CircleDetection& detection, const LensPlacement& fallback) {
    if (!detection.found) return fallback;
    LensPlacement placement = fallback;
    placement.centerX = static_cast<int>(std::lround(detection.centerX));
    placement.centerY = static_cast<int>(std::lround(detection.centerY));
    placement.radiusOuter = static_cast<int>(std::lround(detection.outerRadius));
    if (detection.innerFound) placement.radiusInner = static_cast<int>(std::lround(detection.innerRadius));
    return placement;
}

}  // namespace corvato
