// Eight pixels at a time for the view renderer's straight segments: a run of up to 16 pixels whose
// panorama positions step linearly and lie wholly inside the picture, away from its last column, so
// that neither the wrap nor the range test applies. The results are those of the scalar samplers
// bit for bit: bilinear is evaluated as ((p00·(256−fx) + p10·fx)·(256−fy) + (p01·(256−fx) + p11·fx)·fy)
// >> 16, which is the four-weight formula regrouped without any intermediate rounding.
#pragma once

#include <cstdint>

namespace view_simd {

// True when the processor has AVX2 (decided once).
bool Available();

// The picture as one block of memory: row j at base + j·stride (row 0 = bottom).
struct Source {
    const std::uint8_t* base;
    std::int32_t stride;
};

// Writes `count` pixels (3 bytes each) to `out` for positions (x + n·stepX, y + n·stepY) in 14.18
// fixed point. The caller guarantees every position is inside [0, (pw − 2)·2^18) × [0, (ph − 1)·2^18).
void BilinearSegment(const Source& source, std::int32_t x, std::int32_t y, std::int32_t stepX, std::int32_t stepY,
                     int count, std::uint8_t* out);
void NearestSegment(const Source& source, std::int32_t x, std::int32_t y, std::int32_t stepX, std::int32_t stepY,
                    int count, std::uint8_t* out);

}  // namespace view_simd
