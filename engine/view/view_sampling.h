// Reading a picture at a fixed-point position with one of the sampling modes. Shared by the view
// renderer (14.18 coordinates, 3- and 4-byte pixels) and the wide view (8-bit fractions).
//
// The mode and the pixel size are template arguments so that a kernel decides them once per call.
#pragma once

#include "picture/sample_mode.h"

#include <cstdint>

namespace view_sampling {

// Samples the picture whose memory rows are `rows` (row 0 = bottom) at (x, y), fixed point with
// `FracBits` fraction bits, into out[0..2]. A sample reads only the pixels it gives weight to, so a
// position exactly on the last column or row (fraction 0) is that pixel. With `WrapX` the picture is
// a full turn: its last column and column 0 are neighbours (x must lie in [0, w·2^FracBits)).
// Returns false (and writes black) outside the range the mode needs:
//   nearest:   the rounded pixel (bit FracBits−1 rounds up) with 0 ≤ ix < w, 0 ≤ iy < h;
//   bilinear:  x ≥ 0, y ≥ 0, ix < w − 1 (or ix = w − 1 with a zero 8-bit fraction), likewise iy;
//              weights from the 8-bit fractions, >> 16;
//   vertical:  x ≥ 0, the rounded column inside, rows as bilinear, linear between them, >> 8.
template <int Mode, int FracBits, int BytesPerPixel, bool WrapX = false>
inline bool Sample(const std::uint8_t* const* rows, std::int64_t w, std::int64_t h, std::int64_t x,
                   std::int64_t y, std::uint8_t* out) {
    static_assert(FracBits >= 8);
    constexpr int kFractionShift = FracBits - 8;
    const auto black = [out] {
        out[0] = out[1] = out[2] = 0;
        return false;
    };
    if constexpr (Mode == kSampleNearest) {
        std::int64_t ix = (x >> FracBits) + ((x >> (FracBits - 1)) & 1);
        const std::int64_t iy = (y >> FracBits) + ((y >> (FracBits - 1)) & 1);
        if (WrapX && ix == w) ix = 0;
        if (static_cast<std::uint64_t>(ix) >= static_cast<std::uint64_t>(w) ||
            static_cast<std::uint64_t>(iy) >= static_cast<std::uint64_t>(h))
            return black();
        const std::uint8_t* p = rows[iy] + ix * BytesPerPixel;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        return true;
    } else {
        const std::int64_t ix = x >> FracBits;
        const std::int64_t iy = y >> FracBits;
        // One unsigned compare each also refuses negative coordinates (x < 0 gives ix < 0).
        if (static_cast<std::uint64_t>(ix) >= static_cast<std::uint64_t>(w) ||
            static_cast<std::uint64_t>(iy) >= static_cast<std::uint64_t>(h))
            return black();
        const std::uint32_t fy = static_cast<std::uint32_t>(y >> kFractionShift) & 255u;
        // The row above: none is needed when it has no weight; past the top row it is missing.
        const std::uint8_t* const* upper = rows + iy + 1;
        if (iy == h - 1) {
            if (fy != 0) return black();
            upper = rows + iy;
        }
        if constexpr (Mode == kSampleBilinear) {
            const std::uint32_t fx = static_cast<std::uint32_t>(x >> kFractionShift) & 255u;
            // Byte offset of the right-hand neighbour from the pixel.
            std::int64_t right = BytesPerPixel;
            if (ix == w - 1) {
                if (WrapX) {
                    right = -ix * BytesPerPixel;
                } else if (fx == 0) {
                    right = 0;
                } else {
                    return black();
                }
            }
            const std::uint8_t* p0 = rows[iy] + ix * BytesPerPixel;
            const std::uint8_t* p1 = *upper + ix * BytesPerPixel;
            const std::uint32_t w00 = (256 - fx) * (256 - fy);
            const std::uint32_t w10 = fx * (256 - fy);
            const std::uint32_t w01 = (256 - fx) * fy;
            const std::uint32_t w11 = fx * fy;
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<std::uint8_t>(
                    (p0[c] * w00 + p0[c + right] * w10 + p1[c] * w01 + p1[c + right] * w11) >> 16);
            }
            return true;
        } else {
            static_assert(Mode == kSampleVerticalLinear);
            std::int64_t rx = ix + ((x >> (FracBits - 1)) & 1);
            if (rx == w) {
                if (!WrapX) return black();
                rx = 0;
            }
            const std::uint8_t* p0 = rows[iy] + rx * BytesPerPixel;
            const std::uint8_t* p1 = *upper + rx * BytesPerPixel;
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
