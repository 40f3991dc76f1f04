// Building the fisheye sample map and applying it one pixel at a time. This file must be compiled
// without FMA: the map is only exact while its double arithmetic is the fisheye kernel's, operation
// for operation (a fused multiply-add would round differently).
#include "lens/fisheye_sample_map.h"

#include "lens/lens_conversion_fisheye_point.h"

#include <cmath>
#include <limits>
#include <new>

namespace {

// The map entry of a photo point: the sampler's inside test, truncation and fractions.
inline void Entry(const PhotoBlock& photo, double px, double py, std::uint32_t& offset, std::uint16_t& fraction) {
    int ix = 0, iy = 0;
    std::uint32_t fx = 0, fy = 0;
    if (!fisheye_point::FixedPosition(photo.width, photo.height, px, py, ix, iy, fx, fy)) {
        offset = FisheyeSampleMap::kOutside;
        fraction = 0;
        return;
    }
    offset = static_cast<std::uint32_t>(iy * photo.stride + static_cast<std::ptrdiff_t>(ix) * 3);
    fraction = static_cast<std::uint16_t>(fx | fy << 8);
}

// The kernel's walk over quadrant points, writing map entries where it writes pixels.
void FillMap(const FisheyeMapping& m, const PhotoBlock& photo, FisheyeSampleMap& map) {
    using fisheye_point::IndexInside;
    const int C = m.axisColumn, A = m.axisRow, W = m.width, H = m.height;
    auto entry = [&](int row, int column, double px, double py) {
        const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(W) + column;
        Entry(photo, px, py, map.offsets[at], map.fractions[at]);
    };
    const int kEnd = fisheye_point::KEnd(m);
    for (int i = 0; i < m.rowCount; ++i) {
        const int rowUp = A + i, rowDown = A - i;
        const bool upInside = IndexInside(rowUp, H), downInside = IndexInside(rowDown, H);
        if (!upInside && !downInside) continue;
        fisheye_point::Row row;
        fisheye_point::SetRowTrigonometry(m, i, row);
        for (int k = 0; k < kEnd; ++k) {
            const int colRight = C + k, colLeft = C - k;
            const bool rightInside = IndexInside(colRight, W), leftInside = IndexInside(colLeft, W);
            double dx = 0, dy = 0;
            fisheye_point::PointOffset(m, row, k, dx, dy);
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
    FillMap(mapping, photo, map);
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
