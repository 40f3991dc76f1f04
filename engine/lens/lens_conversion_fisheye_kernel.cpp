/*
 * Converts a fisheye photo into a panorama picture by walking row offsets i and column offsets k
 * of one quadrant and writing each point to up to four mirrored pixels at rows axisRow ± i and
 * columns axisColumn ± k. ConvertFisheyeRows is the fast scalar path. It is built from the
 * fisheye_point helpers and reads the mapping's precomputed sine and cosine tables.
 * ConvertFisheyeReference recomputes every angle per point and samples with its own bilinear
 * lambda, so tests can compare the two. Both paths write black where the source point falls
 * outside the photo.
 */
#include "lens/lens_conversion_kernels.h"
#include "lens/lens_conversion_fisheye_point.h"

#include <cmath>

using fisheye_point::IndexInside;

void ConvertFisheyeRows(const FisheyeMapping& m, const PixelRows& photo, const PixelRows& destination,
                        int offsetBegin, int offsetEnd) {
    // Columns stop at the first offset where both mirrored columns are off the picture: with width
    // 10 and axisColumn 3, right is 7 and left is 4, so k runs from 0 to 6, unless columnCount is
    // smaller.
    const int kEnd = fisheye_point::KEnd(m);
    for (int i = offsetBegin; i < offsetEnd; ++i) {
        fisheye_point::Row row;
        // Offsets whose two mirrored rows both miss the picture are skipped; the Row carries the
        // row pointers and the elevation's sine and cosine shared by every k.
        if (!fisheye_point::BeginRow(m, destination, i, row)) continue;
        for (int k = 0; k < kEnd; ++k) fisheye_point::ConvertPoint(m, photo, row, k);
    }
}

void ConvertFisheyeReference(const FisheyeMapping& m, const PixelRows& photo, const PixelRows& destination) {
    // Writes black first, so a point rejected by the bounds test stays black; requiring px < width
    // − 1 and py < height − 1 keeps ix + 1 and iy + 1 inside the photo.
    auto sample = [&](double px, double py, int row, int col) {
        std::uint8_t* out = destination.rows[row] + col * 3;
        out[0] = out[1] = out[2] = 0;
        if (px < 0 || py < 0 || !(px < photo.width - 1) || !(py < photo.height - 1)) return;
        const long long ix = static_cast<long long>(std::trunc(px));
        const long long iy = static_cast<long long>(std::trunc(py));
        // Fractions are in 1/256 steps: px = 10.75 gives ix = 10 and fx = 192.
        const long long fx = static_cast<long long>(std::trunc((px - ix) * 256));
        const long long fy = static_cast<long long>(std::trunc((py - iy) * 256));
        for (int ch = 0; ch < 3; ++ch) {
            const long long b00 = photo.rows[iy][ix * 3 + ch], b10 = photo.rows[iy][(ix + 1) * 3 + ch];
            const long long b01 = photo.rows[iy + 1][ix * 3 + ch], b11 = photo.rows[iy + 1][(ix + 1) * 3 + ch];
            // The four weights sum to 65536, so the shift by 16 renormalises; with fx = 192 and fy
            // = 0 the result is (64·b00 + 192·b10) / 256.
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
            // rho is the length of the point's direction in the photo plane, with
            // cos(e)·sin(alpha) across and sin(e) up; theta is the angle from the lens axis.
            const double rho = std::sqrt(std::sin(e) * std::sin(e) + (std::cos(e) * sa) * (std::cos(e) * sa));
            double ux, uy;
            if (rho != 0) {
                ux = std::cos(e) * sa / rho;
                uy = std::sin(e) / rho;
            } else {
                ux = 0;
                // Where rho is zero the direction is undefined, so uy takes the sign of sin(e),
                // the same fallback Row::uyZero gives the scalar kernel.
                uy = std::sin(e) > 0 ? 1 : (std::sin(e) < 0 ? -1 : 0);
            }
            const double theta = std::acos(std::cos(e) * ca);
            // The curve maps the normalised angle theta / rimAngle to a fraction of the radius;
            // without it the mapping is linear, so theta = rimAngle / 2 gives radius / 2.
            const double r = m.curve ? m.radius * m.curve->Evaluate(theta / m.rimAngle) : m.radius * theta / m.rimAngle;
            const double dy = r * uy, dx = -r * ux;
            // The four mirrored pixels share dx and dy: the left column flips dx, the lower row
            // flips dy.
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
