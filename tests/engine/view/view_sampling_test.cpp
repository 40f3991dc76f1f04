// Reading a picture at fixed-point positions: the edges of the picture and the seam of a full turn.
#include "view/view_sampling.h"

#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Five columns by three rows keeps every edge case within a few pixels of the origin, so the cases
// can address column kW − 1 and row kH − 1 directly.
constexpr int kW = 5, kH = 3;

// A 5 × 3 picture whose pixels differ in every channel: blue = 10·column + 1, green = 20·row + 2,
// red = 40 + column + row.
Ref<Bitmap24> EdgePicture() {
    Ref<Bitmap24> p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    // A return of 0 from Create counts as failure, and the resulting null picture stops CheckEdges
    // at its ASSERT.
    if (!p || p->Create(kW, kH) == 0) return nullptr;
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < kW; ++i) {
            std::uint8_t* q = p->GetRows()[j] + 3 * i;
            // The largest values are 41 blue, 42 green and 46 red, so each channel fits a byte and
            // none is 0: a black result can only come from the sampler finding a missing
            // neighbour.
            q[0] = static_cast<std::uint8_t>(10 * i + 1);
            q[1] = static_cast<std::uint8_t>(20 * j + 2);
            q[2] = static_cast<std::uint8_t>(40 + i + j);
        }
    return p;
}

using Pixel = std::array<int, 3>;

Pixel At(const Bitmap24& p, int i, int j) {
    // Rows are indexed by buffer row j, three bytes per pixel in blue, green, red order, matching
    // how EdgePicture writes them.
    const std::uint8_t* q = p.GetRows()[j] + 3 * i;
    return {q[0], q[1], q[2]};
}

// Equal parts of two pixels as the 8-bit weights give them.
Pixel Half(const Pixel& a, const Pixel& b) {
    Pixel out;
    // Each weight 128·256 out of 65536 is one half, so odd sums round down: row 1's last column
    // {41, 22, 45} with column 0 {1, 22, 41} gives {21, 22, 43}.
    for (int c = 0; c < 3; ++c) out[c] = (a[c] * 128 * 256 + b[c] * 128 * 256) >> 16;
    return out;
}

template <int Mode, int FracBits, bool Wrap>
bool Read(const Bitmap24& p, std::int64_t x, std::int64_t y, Pixel& out) {
    // Seeding the output with non-zero bytes shows that the black expected outside the picture is
    // written by Sample, not left over.
    std::uint8_t bytes[3] = {1, 2, 3};
    const bool inside =
        view_sampling::Sample<Mode, FracBits, 3, Wrap>(p.GetRows(), p.Width(), p.Height(), x, y, bytes);
    out = {bytes[0], bytes[1], bytes[2]};
    return inside;
}

template <int FracBits>
void CheckEdges() {
    Ref<Bitmap24> p = EdgePicture();
    ASSERT_TRUE(p);
    // With 8 fraction bits one is 256 and quantum 1; with 18, one is 262144 and quantum 1024.
    constexpr std::int64_t one = std::int64_t{1} << FracBits;  // one pixel
    constexpr std::int64_t quantum = one / 256;                // the smallest fraction that weighs
    const Pixel black{0, 0, 0};
    // For this picture these are {41, 22, 45}, {21, 42, 44} and {41, 42, 46}.
    const Pixel lastColumn = At(*p, kW - 1, 1), topRow = At(*p, 2, kH - 1), corner = At(*p, kW - 1, kH - 1);
    struct Case {
        std::string name;
        int mode;
        bool wrap;
        std::int64_t x, y;
        bool inside;
        Pixel expected;
    };
    // Horizontally the vertical-linear and nearest modes round to the closest column: a quarter
    // pixel past column 4 stays on it, while a half pixel goes to column 5, which exists only as
    // column 0 when wrapping; rows never wrap.
    const Case cases[] = {
        // Exactly on the last column or row: that pixel, in every mode.
        {"bilinear on the last column", kSampleBilinear, false, (kW - 1) * one, 1 * one, true, lastColumn},
        {"bilinear on the top row", kSampleBilinear, false, 2 * one, (kH - 1) * one, true, topRow},
        {"bilinear on the last corner", kSampleBilinear, false, (kW - 1) * one, (kH - 1) * one, true, corner},
        {"vertical on the last column", kSampleVerticalLinear, false, (kW - 1) * one, 1 * one, true, lastColumn},
        {"vertical on the top row", kSampleVerticalLinear, false, 2 * one, (kH - 1) * one, true, topRow},
        {"vertical rounding down onto the last column", kSampleVerticalLinear, false, (kW - 1) * one + one / 4,
         1 * one, true, lastColumn},
        {"nearest on the last corner", kSampleNearest, false, (kW - 1) * one, (kH - 1) * one, true, corner},
        // A weighed neighbour that does not exist: black.
        {"bilinear past the last column", kSampleBilinear, false, (kW - 1) * one + quantum, one, false, black},
        {"bilinear past the top row", kSampleBilinear, false, one, (kH - 1) * one + quantum, false, black},
        {"vertical past the top row", kSampleVerticalLinear, false, one, (kH - 1) * one + quantum, false, black},
        {"vertical rounding past the last column", kSampleVerticalLinear, false, (kW - 1) * one + one / 2, one,
         false, black},
        {"nearest rounding past the last column", kSampleNearest, false, (kW - 1) * one + one / 2, one, false,
         black},
        {"bilinear left of column 0", kSampleBilinear, false, -1, one, false, black},
        // A full turn: after the last column comes column 0.
        {"bilinear across the seam", kSampleBilinear, true, (kW - 1) * one + one / 2, 1 * one, true,
         Half(lastColumn, At(*p, 0, 1))},
        {"vertical rounding across the seam", kSampleVerticalLinear, true, (kW - 1) * one + one / 2, 1 * one, true,
         At(*p, 0, 1)},
        {"nearest rounding across the seam", kSampleNearest, true, (kW - 1) * one + one / 2, 1 * one, true,
         At(*p, 0, 1)},
        {"the seam does not lift the top row", kSampleBilinear, true, (kW - 1) * one + one / 2,
         (kH - 1) * one + quantum, false, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ", " + std::to_string(FracBits) + " fraction bits");
        Pixel got;
        bool inside = false;
        // Mode and Wrap are template arguments, so each runtime case must be dispatched to its own
        // instantiation; the default branch serves kSampleVerticalLinear.
        switch (c.mode) {
            case kSampleNearest:
                inside = c.wrap ? Read<kSampleNearest, FracBits, true>(*p, c.x, c.y, got)
                                : Read<kSampleNearest, FracBits, false>(*p, c.x, c.y, got);
                break;
            case kSampleBilinear:
                inside = c.wrap ? Read<kSampleBilinear, FracBits, true>(*p, c.x, c.y, got)
                                : Read<kSampleBilinear, FracBits, false>(*p, c.x, c.y, got);
                break;
            default:
                inside = c.wrap ? Read<kSampleVerticalLinear, FracBits, true>(*p, c.x, c.y, got)
                                : Read<kSampleVerticalLinear, FracBits, false>(*p, c.x, c.y, got);
                break;
        }
        EXPECT_EQ(inside, c.inside);
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace

TEST(ViewSampling, LastColumnAndRowAreReadAndTheSeamOfAFullTurnIsCrossed) {
    CheckEdges<8>();   // the wide view's positions
    CheckEdges<18>();  // the view renderer's
}
