// Reading a picture at a fixed-point position with one of the sampling modes. Shared by the view
// renderer (14.18 coordinates, 3- and 4-byte pixels) and the wide view (8-bit fractions).
//
// The mode and the pixel size are template arguments so that a kernel decides them once per call.
#pragma once

#include "picture/sample_mode.h"

#include <cstdint>

namespace view_sampling {

// Samples the picture whose memory rows are `rows` (row 0 = bottom) at (x, y), fixed point with
// `FracBits` fraction bits, into out[0..2]. Returns false (and writes black) outside the range the
// mode needs:
//   nearest:   the rounded pixel (bit FracBits−1 rounds up) with 0 ≤ ix < w, 0 ≤ iy < h;
//   bilinear:  x ≥ 0, y ≥ 0, ix < w − 1, iy < h − 1, weights from the 8-bit fractions, >> 16;
//   vertical:  the same range, rounded column, linear between rows iy and iy + 1, >> 8.
template <int Mode, int FracBits, int BytesPerPixel>
inline bool Sample(const std::uint8_t* const* rows, std::int64_t w, std::int64_t h, std::int64_t x,
                   std::int64_t y, std::uint8_t* out) {
    static_assert(FracBits >= 8);
    constexpr int kFractionShift = FracBits - 8;
    if constexpr (Mode == kSampleNearest) {
        const std::int64_t ix = (x >> FracBits) + ((x >> (FracBits - 1)) & 1);
        const std::int64_t iy = (y >> FracBits) + ((y >> (FracBits - 1)) & 1);
        if (static_cast<std::uint64_t>(ix) >= static_cast<std::uint64_t>(w) ||
            static_cast<std::uint64_t>(iy) >= static_cast<std::uint64_t>(h)) {
            out[0] = out[1] = out[2] = 0;
            return false;
        }
        const std::uint8_t* p = rows[iy] + ix * BytesPerPixel;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        return true;
    } else {
        const std::int64_t ix = x >> FracBits;
        const std::int64_t iy = y >> FracBits;
        // One unsigned compare each also refuses negative coordinates (x < 0 gives ix < 0).
        if (static_cast<std::uint64_t>(ix) >= static_cast<std::uint64_t>(w - 1) ||
            static_cast<std::uint64_t>(iy) >= static_cast<std::uint64_t>(h - 1)) {
            out[0] = out[1] = out[2] = 0;
            return false;
        }
        const std::uint32_t fy = static_cast<std::uint32_t>(y >> kFractionShift) & 255u;
        if constexpr (Mode == kSampleBilinear) {
            const std::uint32_t fx = static_cast<std::uint32_t>(x >> kFractionShift) & 255u;
            const std::uint8_t* p0 = rows[iy] + ix * BytesPerPixel;
            const std::uint8_t* p1 = rows[iy + 1] + ix * BytesPerPixel;
            const std::uint32_t w00 = (256 - fx) * (256 - fy);
            const std::uint32_t w10 = fx * (256 - fy);
            const std::uint32_t w01 = (256 - fx) * fy;
            const std::uint32_t w11 = fx * fy;
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<std::uint8_t>(
                    (p0[c] * w00 + p0[c + BytesPerPixel] * w10 + p1[c] * w01 + p1[c + BytesPerPixel] * w11) >>
                    16);
            }
            return true;
        } else {
            static_assert(Mode == kSampleVerticalLinear);
            const std::int64_t rx = ix + ((x >> (FracBits - 1)) & 1);
            const std::uint8_t* p0 = rows[iy] + rx * BytesPerPixel;
            const std::uint8_t* p1 = rows[iy + 1] + rx * BytesPerPixel;
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<std::uint8_t>((p0[c] * (256 - fy) + p1[c] * fy) >> 8);
            }
            return true;
        }
    }
}

// True for the three modes the renderers know.
inline bool IsKnownSampleMode(int mode) {
    return mode == kSampleNearest || mode == kSampleBilinear || mode == kSampleVerticalLinear;
}

}  // namespace view_sampling
