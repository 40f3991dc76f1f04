// Building the fisheye sample map and applying it one pixel at a time. This file must be compiled
// without FMA: the map is only exact while its double arithmetic is the fisheye kernel's, operation
// for operation (a fused multiply-add would round differently).
#include "lens/fisheye_sample_map.h"

#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr double kWeightScale = 256.0;

inline bool IndexInside(int index, int count) { return index >= 0 && index < count; }

// The map entry of a photo point: the sampler's inside test, truncation and fractions.
inline void Entry(const PhotoBlock& photo, double px, double py, std::uint32_t& offset, std::uint16_t& fraction) {
    if (!(px >= 0 && py >= 0 && px < photo.width - 1 && py < photo.height - 1)) {
        offset = FisheyeSampleMap::kOutside;
        fraction = 0;
        return;
    }
    const int ix = static_cast<int>(px), iy = static_cast<int>(py);
    const std::uint32_t fx = static_cast<std::uint32_t>((px - ix) * kWeightScale);
    const std::uint32_t fy = static_cast<std::uint32_t>((py - iy) * kWeightScale);
    offset = static_cast<std::uint32_t>(iy * photo.stride + static_cast<std::ptrdiff_t>(ix) * 3);
    fraction = static_cast<std::uint16_t>(fx | fy << 8);
}

template <bool kCurve>
void FillMap(const FisheyeMapping& m, const PhotoBlock& photo, FisheyeSampleMap& map) {
    const int C = m.axisColumn, A = m.axisRow, W = m.width, H = m.height;
    auto entry = [&](int row, int column, double px, double py) {
        const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(W) + column;
        Entry(photo, px, py, map.offsets[at], map.fractions[at]);
    };
    for (int i = 0; i < m.rowCount; ++i) {
        const int rowUp = A + i, rowDown = A - i;
        const bool upInside = IndexInside(rowUp, H), downInside = IndexInside(rowDown, H);
        if (!upInside && !downInside) continue;
        const double elevation = i * m.elevationStep;
        const double ce = std::cos(elevation), se = std::sin(elevation);
        const double se2 = se * se;
        const double uyZero = se > 0 ? 1.0 : (se < 0 ? -1.0 : 0.0);
        for (int k = 0; k < m.columnCount; ++k) {
            const int colRight = C + k, colLeft = C - k;
            if (colRight >= W && colLeft < 0) break;
            const bool rightInside = IndexInside(colRight, W), leftInside = IndexInside(colLeft, W);
            const double a = ce * m.sinTable[k];
            const double rho = std::sqrt(se2 + a * a);
            double ux = 0, uy = uyZero;
            if (rho != 0) {
                ux = a / rho;
                uy = se / rho;
            }
            const double theta = std::acos(ce * m.cosTable[k]);
            double radius;
            if constexpr (kCurve)
                radius = m.radius * m.curve->Evaluate(theta / m.rimAngle);
            else
                radius = m.radius * theta / m.rimAngle;
            const double dy = radius * uy, dx = -(radius * ux);
            if (upInside) {
                if (rightInside) entry(rowUp, colRight, m.centerX + dx, m.centerY + dy);
                if (leftInside) entry(rowUp, colLeft, m.centerX - dx, m.centerY + dy);
            }
            if (downInside) {
                if (rightInside) entry(rowDown, colRight, m.centerX + dx, m.centerY - dy);
                if (leftInside) entry(rowDown, colLeft, m.centerX - dx, m.centerY - dy);
            }
        }
    }
}

}  // namespace

PhotoBlock BlockOf(const PixelRows& photo) {
    if (photo.rows == nullptr || photo.width <= 0 || photo.height <= 0) return {};
    const std::ptrdiff_t stride = photo.height > 1 ? photo.rows[1] - photo.rows[0] : photo.width * 3;
    if (stride < static_cast<std::ptrdiff_t>(photo.width) * 3) return {};
    for (int y = 1; y < photo.height; ++y)
        if (photo.rows[y] - photo.rows[y - 1] != stride) return {};
    return {photo.rows[0], stride, photo.width, photo.height};
}

std::uint64_t FisheyeSampleMapBytes(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
           (sizeof(std::uint32_t) + sizeof(std::uint16_t));
}

bool BuildFisheyeSampleMap(const FisheyeMapping& mapping, const PhotoBlock& photo, FisheyeSampleMap& map) {
    map = FisheyeSampleMap{};
    if (photo.width <= 0 || photo.height <= 0 || mapping.width <= 0 || mapping.height <= 0) return false;
    // The vector kernel gathers with signed 32-bit byte offsets, reaching one row and two bytes past
    // the offset.
    const std::uint64_t reach = static_cast<std::uint64_t>(photo.stride) * static_cast<std::uint64_t>(photo.height);
    if (photo.stride <= 0 || reach >= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    const std::size_t count = static_cast<std::size_t>(mapping.width) * static_cast<std::size_t>(mapping.height);
    try {
        map.offsets.assign(count, FisheyeSampleMap::kOutside);
        map.fractions.assign(count, 0);
    } catch (const std::bad_alloc&) {
        map = FisheyeSampleMap{};
        return false;
    }
    map.width = mapping.width;
    map.height = mapping.height;
    map.photoWidth = photo.width;
    map.photoHeight = photo.height;
    map.photoStride = photo.stride;
    if (mapping.curve != nullptr)
        FillMap<true>(mapping, photo, map);
    else
        FillMap<false>(mapping, photo, map);
    return true;
}

void ApplyFisheyeSampleMapScalar(const FisheyeSampleMap& map, const PhotoBlock& photo, const PixelRows& destination,
                                 int rowBegin, int rowEnd) {
    for (int row = rowBegin; row < rowEnd; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(map.width);
        std::uint8_t* out = destination.rows[row];
        for (int column = 0; column < map.width; ++column, out += 3)
            ApplyFisheyeSampleMapPixel(map.offsets[first + column], map.fractions[first + column], photo, out);
    }
}

void ApplyFisheyeSampleMap(const FisheyeSampleMap& map, const PhotoBlock& photo, const PixelRows& destination,
                           int rowBegin, int rowEnd) {
    // A photo of one row or column has no inside point, and the vector reads assume two of each.
    if (!sample_map_simd::Available() || photo.width < 2 || photo.height < 2)
        return ApplyFisheyeSampleMapScalar(map, photo, destination, rowBegin, rowEnd);
    for (int row = rowBegin; row < rowEnd; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(map.width);
        sample_map_simd::ApplyRowAvx2(map.offsets.data() + first, map.fractions.data() + first, map.width, photo,
                                      destination.rows[row]);
    }
}
