#include "lens/lens_conversion_kernels.h"

#include <cmath>

namespace {

constexpr double kWeightScale = 256.0;  // 8-bit weights, sums of four products shifted down by 16

// True when index lies in [0, count): every mirrored row and column is held to the picture.
inline bool IndexInside(int index, int count) { return index >= 0 && index < count; }

// Bilinear sample at a photo point. Points left of or below the photo's first column or row are
// outside: truncation towards zero would otherwise give them negative weights and wrapped colours.
inline void SamplePoint(const PixelRows& photo, double px, double py, std::uint8_t* out) {
    if (!(px >= 0 && py >= 0 && px < photo.width - 1 && py < photo.height - 1)) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const int ix = static_cast<int>(px), iy = static_cast<int>(py);
    const std::uint32_t fx = static_cast<std::uint32_t>((px - ix) * kWeightScale);
    const std::uint32_t fy = static_cast<std::uint32_t>((py - iy) * kWeightScale);
    const std::uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
    const std::uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;
    const std::uint8_t* b00 = photo.rows[iy] + static_cast<std::ptrdiff_t>(ix) * 3;
    const std::uint8_t* b01 = photo.rows[iy + 1] + static_cast<std::ptrdiff_t>(ix) * 3;
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = static_cast<std::uint8_t>(
            (b00[ch] * w00 + b00[ch + 3] * w10 + b01[ch] * w01 + b01[ch + 3] * w11) >> 16);
}

template <bool kCurve>
void FisheyeRows(const FisheyeMapping& m, const PixelRows& photo, const PixelRows& destination, int offsetBegin,
                 int offsetEnd) {
    const int C = m.axisColumn, A = m.axisRow, W = m.width, H = m.height;
    for (int i = offsetBegin; i < offsetEnd; ++i) {
        const int rowUp = A + i, rowDown = A - i;
        // The axis row may be the row just above the picture (a small upper limit puts it on the
        // top edge), so both mirrored rows are held to the picture.
        const bool upInside = IndexInside(rowUp, H), downInside = IndexInside(rowDown, H);
        if (!upInside && !downInside) continue;
        std::uint8_t* up = upInside ? destination.rows[rowUp] : nullptr;
        std::uint8_t* down = downInside ? destination.rows[rowDown] : nullptr;
        const double elevation = i * m.elevationStep;
        const double ce = std::cos(elevation), se = std::sin(elevation);
        const double se2 = se * se;
        const double uyZero = se > 0 ? 1.0 : (se < 0 ? -1.0 : 0.0);
        for (int k = 0; k < m.columnCount; ++k) {
            const int colRight = C + k, colLeft = C - k;
            if (colRight >= W && colLeft < 0) break;  // both only move further out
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
                if (rightInside) SamplePoint(photo, m.centerX + dx, m.centerY + dy, up + colRight * 3);
                if (leftInside) SamplePoint(photo, m.centerX - dx, m.centerY + dy, up + colLeft * 3);
            }
            if (downInside) {
                if (rightInside) SamplePoint(photo, m.centerX + dx, m.centerY - dy, down + colRight * 3);
                if (leftInside) SamplePoint(photo, m.centerX - dx, m.centerY - dy, down + colLeft * 3);
            }
        }
    }
}

}  // namespace

void ConvertFisheyeRows(const FisheyeMapping& m, const PixelRows& photo, const PixelRows& destination,
                        int offsetBegin, int offsetEnd) {
    if (m.curve)
        FisheyeRows<true>(m, photo, destination, offsetBegin, offsetEnd);
    else
        FisheyeRows<false>(m, photo, destination, offsetBegin, offsetEnd);
}

void ConvertFisheyeReference(const FisheyeMapping& m, const PixelRows& photo, const PixelRows& destination) {
    auto sample = [&](double px, double py, int row, int col) {
        std::uint8_t* out = destination.rows[row] + col * 3;
        out[0] = out[1] = out[2] = 0;
        if (px < 0 || py < 0 || !(px < photo.width - 1) || !(py < photo.height - 1)) return;
        const long long ix = static_cast<long long>(std::trunc(px));
        const long long iy = static_cast<long long>(std::trunc(py));
        const long long fx = static_cast<long long>(std::trunc((px - ix) * 256));
        const long long fy = static_cast<long long>(std::trunc((py - iy) * 256));
        for (int ch = 0; ch < 3; ++ch) {
            const long long b00 = photo.rows[iy][ix * 3 + ch], b10 = photo.rows[iy][(ix + 1) * 3 + ch];
            const long long b01 = photo.rows[iy + 1][ix * 3 + ch], b11 = photo.rows[iy + 1][(ix + 1) * 3 + ch];
            out[ch] = static_cast<std::uint8_t>(
                (b00 * (256 - fx) * (256 - fy) + b10 * fx * (256 - fy) + b01 * (256 - fx) * fy + b11 * fx * fy) >>
                16);
        }
    };
    for (int i = 0; i < m.rowCount; ++i) {
        const double e = i * m.elevationStep;
        for (int k = 0; k < m.columnCount; ++k) {
            const double alpha = k * m.azimuthStep;
            const double ca = std::cos(alpha), sa = std::sin(alpha);
            const double rho = std::sqrt(std::sin(e) * std::sin(e) + (std::cos(e) * sa) * (std::cos(e) * sa));
            double ux, uy;
            if (rho != 0) {
                ux = std::cos(e) * sa / rho;
                uy = std::sin(e) / rho;
            } else {
                ux = 0;
                uy = std::sin(e) > 0 ? 1 : (std::sin(e) < 0 ? -1 : 0);
            }
            const double theta = std::acos(std::cos(e) * ca);
            const double r = m.curve ? m.radius * m.curve->Evaluate(theta / m.rimAngle) : m.radius * theta / m.rimAngle;
            const double dy = r * uy, dx = -r * ux;
            const int up = m.axisRow + i, down = m.axisRow - i;
            const int right = m.axisColumn + k, left = m.axisColumn - k;
            const bool rightInside = IndexInside(right, m.width), leftInside = IndexInside(left, m.width);
            if (IndexInside(up, m.height)) {
                if (rightInside) sample(m.centerX + dx, m.centerY + dy, up, right);
                if (leftInside) sample(m.centerX - dx, m.centerY + dy, up, left);
            }
            if (IndexInside(down, m.height)) {
                if (rightInside) sample(m.centerX + dx, m.centerY - dy, down, right);
                if (leftInside) sample(m.centerX - dx, m.centerY - dy, down, left);
            }
        }
    }
}
