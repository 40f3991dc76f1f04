// One quadrant point of the fisheye row kernel: its source offsets and the bilinear samples of its
// four mirrored points. The scalar kernel is made of these, and the vector kernel uses them for the
// points it leaves to scalar code, so that both give the same pixels by construction.
#pragma once

#include "lens/lens_conversion_kernels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace fisheye_point {

inline constexpr double kWeightScale = 256.0;  // 8-bit weights, sums of four products shifted down by 16

// True when index lies in [0, count): every mirrored row and column is held to the picture.
inline bool IndexInside(int index, int count) { return index >= 0 && index < count; }

// The fixed-point source position of a photo point of a width × height photo: its pixel and 8-bit
// fractions; false when the point is outside. Points left of or below the photo's first column or
// row are outside: truncation towards zero would otherwise give them negative weights and wrapped
// colours.
inline bool FixedPosition(int width, int height, double px, double py, int& ix, int& iy, std::uint32_t& fx,
                          std::uint32_t& fy) {
    if (!(px >= 0 && py >= 0 && px < width - 1 && py < height - 1)) return false;
    ix = static_cast<int>(px);
    iy = static_cast<int>(py);
    fx = static_cast<std::uint32_t>((px - ix) * kWeightScale);
    fy = static_cast<std::uint32_t>((py - iy) * kWeightScale);
    return true;
}

// Bilinear sample at a photo point; black outside.
inline void SamplePoint(const PixelRows& photo, double px, double py, std::uint8_t* out) {
    int ix = 0, iy = 0;
    std::uint32_t fx = 0, fy = 0;
    if (!FixedPosition(photo.width, photo.height, px, py, ix, iy, fx, fy)) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const std::uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
    const std::uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;
    const std::uint8_t* b00 = photo.rows[iy] + static_cast<std::ptrdiff_t>(ix) * 3;
    const std::uint8_t* b01 = photo.rows[iy + 1] + static_cast<std::ptrdiff_t>(ix) * 3;
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = static_cast<std::uint8_t>(
            (b00[ch] * w00 + b00[ch + 3] * w10 + b01[ch] * w01 + b01[ch + 3] * w11) >> 16);
}

// What every point of one row offset i shares: the two mirrored memory rows A + i and A − i (null
// when off the picture) and the elevation's trigonometry.
struct Row {
    std::uint8_t* up = nullptr;
    std::uint8_t* down = nullptr;
    double ce = 0, se = 0, se2 = 0;
    double uyZero = 0;  // the vertical direction on the axis column, where the azimuth vanishes
};

// The elevation's trigonometry of row offset i.
inline void SetRowTrigonometry(const FisheyeMapping& m, int i, Row& row) {
    const double elevation = i * m.elevationStep;
    row.ce = std::cos(elevation);
    row.se = std::sin(elevation);
    row.se2 = row.se * row.se;
    row.uyZero = row.se > 0 ? 1.0 : (row.se < 0 ? -1.0 : 0.0);
}

// False when neither mirrored row lies on the picture. The axis row may be the row just above the
// picture (a small upper limit puts it on the top edge), so both are held to the picture.
inline bool BeginRow(const FisheyeMapping& m, const PixelRows& destination, int i, Row& row) {
    const int rowUp = m.axisRow + i, rowDown = m.axisRow - i;
    const bool upInside = IndexInside(rowUp, m.height), downInside = IndexInside(rowDown, m.height);
    if (!upInside && !downInside) return false;
    row.up = upInside ? destination.rows[rowUp] : nullptr;
    row.down = downInside ? destination.rows[rowDown] : nullptr;
    SetRowTrigonometry(m, i, row);
    return true;
}

// The distance from the lens centre of the photo point for angle θ from the axis.
inline double RadiusAt(const FisheyeMapping& m, double theta) {
    if (m.curve) return m.radius * m.curve->Evaluate(theta / m.rimAngle);
    return m.radius * theta / m.rimAngle;
}

// The column offsets k < KEnd(m) have at least one mirrored column on the picture; both only move
// further out from there on.
inline int KEnd(const FisheyeMapping& m) {
    const long long right = static_cast<long long>(m.width) - m.axisColumn;  // colRight < W below this
    const long long left = static_cast<long long>(m.axisColumn) + 1;          // colLeft ≥ 0 below this
    const long long end = right > left ? right : left;
    return end < m.columnCount ? static_cast<int>(end) : m.columnCount;
}

// The offset from the lens centre of the photo point of column offset k: the mirrored points lie at
// (±dx, ±dy) from it.
inline void PointOffset(const FisheyeMapping& m, const Row& row, int k, double& dx, double& dy) {
    const double a = row.ce * m.sinTable[k];
    const double rho = std::sqrt(row.se2 + a * a);
    double ux = 0, uy = row.uyZero;
    if (rho != 0) {
        ux = a / rho;
        uy = row.se / rho;
    }
    const double radius = RadiusAt(m, std::acos(row.ce * m.cosTable[k]));
    dy = radius * uy;
    dx = -(radius * ux);
}

// Writes the (up to) four mirrored points of column offset k.
inline void ConvertPoint(const FisheyeMapping& m, const PixelRows& photo, const Row& row, int k) {
    const int colRight = m.axisColumn + k, colLeft = m.axisColumn - k;
    const bool rightInside = IndexInside(colRight, m.width), leftInside = IndexInside(colLeft, m.width);
    double dx = 0, dy = 0;
    PointOffset(m, row, k, dx, dy);
    if (row.up) {
        if (rightInside) SamplePoint(photo, m.centerX + dx, m.centerY + dy, row.up + colRight * 3);
        if (leftInside) SamplePoint(photo, m.centerX - dx, m.centerY + dy, row.up + colLeft * 3);
    }
    if (row.down) {
        if (rightInside) SamplePoint(photo, m.centerX + dx, m.centerY - dy, row.down + colRight * 3);
        if (leftInside) SamplePoint(photo, m.centerX - dx, m.centerY - dy, row.down + colLeft * 3);
    }
}

}  // namespace fisheye_point
