#include "corvato_filters.h"
#include "decimate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

struct SectionDeleter {
    void operator()(DibSection* s) const { DeleteDibSection(s); }
};
using Section = std::unique_ptr<DibSection, SectionDeleter>;

Section Make(int width, int height, int bitCount) {
    Section s(CreateDibSection(MakeDibHeader(width, height, bitCount)));
    EXPECT_NE(s, nullptr);
    return s;
}

// Pixel at column `col` of the line `up` lines above the bottom (bottom-up sections only).
std::uint8_t* Px(const Section& s, int col, int up) { return DibRow(s.get(), up) + col * (s->header.bV4BitCount / 8); }

std::vector<std::uint8_t> Bytes(const Section& s) { return {s->bits, s->bits + s->byteSize}; }

void FillRandom(const Section& s, unsigned seed) {
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < s->byteSize; ++i) s->bits[i] = static_cast<std::uint8_t>(rng());
}

// 5 × 5 source: blue = col + 10 · line, green = 100 + that, red = 200 − that; the last column and
// the top line hold 250 everywhere, so reading them would show.
Section FiveByFive() {
    Section s = Make(5, 5, 24);
    for (int up = 0; up < 5; ++up)
        for (int col = 0; col < 5; ++col) {
            const int v = col + 10 * up;
            const bool spare = col == 4 || up == 4;
            std::uint8_t* p = Px(s, col, up);
            p[0] = static_cast<std::uint8_t>(spare ? 250 : v);
            p[1] = static_cast<std::uint8_t>(spare ? 250 : 100 + v);
            p[2] = static_cast<std::uint8_t>(spare ? 250 : 200 - v);
        }
    return s;
}

TEST(Decimate, FiveByFiveToTwoByTwoAveragesTheDocumentedBlocks) {
    // Step 160/64: blocks of 2 × 2 at columns and lines 0 and 2; column 4 and line 4 unread.
    // Bottom-left block: blue (0 + 1 + 10 + 11) / 4 = 5, green 105, red (200 + 199 + 190 + 189) / 4 = 194.
    struct Expect {
        int col, up, b, g, r;
    };
    const Expect expected[] = {
        {0, 0, 5, 105, 194},   // columns 0–1, lines 0–1
        {1, 0, 7, 107, 192},   // columns 2–3: (2 + 3 + 12 + 13) / 4 = 7
        {0, 1, 25, 125, 174},  // lines 2–3: (20 + 21 + 30 + 31) / 4 = 25
        {1, 1, 27, 127, 172},  // (22 + 23 + 32 + 33) / 4 = 27
    };
    Section src = FiveByFive();
    Section dst = Make(2, 2, 24);
    ASSERT_EQ(HBitmapDecimate(dst.get(), src.get(), 0, 0, 2, 2), 1);
    for (const Expect& e : expected) {
        const std::uint8_t* p = Px(dst, e.col, e.up);
        EXPECT_EQ(p[0], e.b) << e.col << "," << e.up;
        EXPECT_EQ(p[1], e.g) << e.col << "," << e.up;
        EXPECT_EQ(p[2], e.r) << e.col << "," << e.up;
    }
}

TEST(Decimate, ElevenBySevenToFourByThreeSkipsTheRemainderOfEachStep) {
    // Across: step 11 · 64 / 4 = 176 (2.75 pixels), block 11 / 4 = 2: starts 0, 176 >> 6 = 2,
    // 352 >> 6 = 5, 528 >> 6 = 8, so columns 4, 7 and 10 are never read. Up: step 7 · 64 / 3 = 149,
    // block 2: starts 0, 2, 298 >> 6 = 4; line 6 is never read. The unread pixels hold 255.
    const int blockColumns[4][2] = {{0, 1}, {2, 3}, {5, 6}, {8, 9}};
    const int blockLines[3][2] = {{0, 1}, {2, 3}, {4, 5}};
    Section src = Make(11, 7, 24);
    auto value = [](int col, int up, int ch) { return (col * 10 + up + ch * 40) % 200; };
    for (int up = 0; up < 7; ++up)
        for (int col = 0; col < 11; ++col) {
            const bool unread = col == 4 || col == 7 || col == 10 || up == 6;
            for (int ch = 0; ch < 3; ++ch) Px(src, col, up)[ch] = static_cast<std::uint8_t>(unread ? 255 : value(col, up, ch));
        }
    Section dst = Make(4, 3, 24);
    ASSERT_EQ(HBitmapDecimate(dst.get(), src.get(), 0, 0, 4, 3), 1);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            for (int ch = 0; ch < 3; ++ch) {
                int sum = 0;
                for (int up : blockLines[j])
                    for (int col : blockColumns[i]) sum += value(col, up, ch);
                EXPECT_EQ(Px(dst, i, j)[ch], sum / 4) << "column " << i << ", line " << j << ", channel " << ch;
            }
}

TEST(Decimate, RectangleIsPlacedInTopDownCoordinatesAndClipped) {
    Section src = FiveByFive();
    Section reduced = Make(2, 2, 24);
    ASSERT_EQ(HBitmapDecimate(reduced.get(), src.get(), 0, 0, 2, 2), 1);

    // (3, 1, 2, 2) in a 6 × 5 destination: top-down lines 1–2 are lines 3 and 2 from the bottom.
    Section dst = Make(6, 5, 24);
    std::memset(dst->bits, 0xEE, dst->byteSize);
    ASSERT_EQ(HBitmapDecimate(dst.get(), src.get(), 3, 1, 2, 2), 1);
    for (int up = 0; up < 5; ++up)
        for (int col = 0; col < 6; ++col) {
            const bool inside = col >= 3 && col <= 4 && up >= 2 && up <= 3;
            const std::uint8_t* want = inside ? Px(reduced, col - 3, up - 2) : nullptr;
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(Px(dst, col, up)[c], inside ? want[c] : 0xEE) << col << "," << up;
        }

    // Hanging over the left edge: only the rectangle's second column lands, in column 0.
    Section clipped = Make(2, 2, 24);
    std::memset(clipped->bits, 0xEE, clipped->byteSize);
    ASSERT_EQ(HBitmapDecimate(clipped.get(), src.get(), -1, 0, 2, 2), 1);
    for (int up = 0; up < 2; ++up) {
        EXPECT_EQ(std::memcmp(Px(clipped, 0, up), Px(reduced, 1, up), 3), 0) << up;
        EXPECT_EQ(Px(clipped, 1, up)[0], 0xEE) << up;
    }

    // Beyond the right or bottom edge: success without drawing.
    const std::vector<std::uint8_t> before = Bytes(clipped);
    EXPECT_EQ(HBitmapDecimate(clipped.get(), src.get(), 2, 0, 2, 2), 1);
    EXPECT_EQ(HBitmapDecimate(clipped.get(), src.get(), 0, 2, 2, 2), 1);
    EXPECT_EQ(HBitmapDecimate(clipped.get(), src.get(), -5, 0, 2, 2), 1);
    EXPECT_EQ(Bytes(clipped), before);
}

TEST(Decimate, RefusesEnlargingAndUnusableArguments) {
    Section src = FiveByFive();
    Section dst = Make(8, 8, 24);
    Section dst32 = Make(8, 8, 32);
    FillRandom(dst, 1);
    const std::vector<std::uint8_t> before = Bytes(dst);
    struct Case {
        const char* why;
        DibSection* dst;
        DibSection* src;
        int cx, cy;
    };
    const Case cases[] = {
        {"wider than the source", dst.get(), src.get(), 6, 5},
        {"taller than the source", dst.get(), src.get(), 5, 6},
        {"zero width", dst.get(), src.get(), 0, 2},
        {"negative height", dst.get(), src.get(), 2, -2},
        {"null destination", nullptr, src.get(), 2, 2},
        {"null source", dst.get(), nullptr, 2, 2},
        {"32-bit destination", dst32.get(), src.get(), 2, 2},
        {"same section", dst.get(), dst.get(), 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HBitmapDecimate(c.dst, c.src, 0, 0, c.cx, c.cy), 0) << c.why;
        EXPECT_EQ(Bytes(dst), before) << c.why;
    }
    EXPECT_EQ(HBitmapDecimate32(dst32.get(), src.get(), 0, 0, 2, 2), 0);
    // Equal size is a plain copy.
    Section copy = Make(5, 5, 24);
    EXPECT_EQ(HBitmapDecimate(copy.get(), src.get(), 0, 0, 5, 5), 1);
    EXPECT_EQ(Bytes(copy), Bytes(src));
}

TEST(Decimate, ThirtyTwoBitAveragesAllFourBytes) {
    // 4 × 2 → 2 × 1: blocks of 2 × 2.
    Section src = Make(4, 2, 32);
    for (int up = 0; up < 2; ++up)
        for (int col = 0; col < 4; ++col)
            for (int c = 0; c < 4; ++c) Px(src, col, up)[c] = static_cast<std::uint8_t>(col * 20 + up * 8 + c * 40 + 1);
    Section dst = Make(2, 1, 32);
    ASSERT_EQ(HBitmapDecimate32(dst.get(), src.get(), 0, 0, 2, 1), 1);
    for (int col = 0; col < 2; ++col)
        for (int c = 0; c < 4; ++c) {
            // Columns 2col and 2col + 1 on lines 0 and 1: 2 · (2col · 20 + (2col + 1) · 20)
            // + 2 · (0 + 8) + 4 · (c · 40 + 1), over 4.
            const int sum = 2 * (40 * col + 20 * (2 * col + 1)) + 16 + 4 * (c * 40 + 1);
            EXPECT_EQ(Px(dst, col, 0)[c], sum / 4) << col << " channel " << c;
        }
}

TEST(Decimate, TopDownSourceIsReadByItsLines) {
    // The same picture stored top-down gives the same reduction.
    Section bottomUp = FiveByFive();
    BITMAPV4HEADER header = MakeDibHeader(5, -5, 24);
    Section topDown(CreateDibSection(header));
    ASSERT_NE(topDown, nullptr);
    for (int up = 0; up < 5; ++up) std::memcpy(DibRow(topDown.get(), 4 - up), DibRow(bottomUp.get(), up), bottomUp->stride);
    Section a = Make(2, 2, 24), b = Make(2, 2, 24);
    ASSERT_EQ(HBitmapDecimate(a.get(), bottomUp.get(), 0, 0, 2, 2), 1);
    ASSERT_EQ(HBitmapDecimate(b.get(), topDown.get(), 0, 0, 2, 2), 1);
    EXPECT_EQ(Bytes(a), Bytes(b));
}

// The stack-accumulator kernel against the direct block sums: whole and odd ratios, tall blocks
// (32-bit accumulators beyond 257 lines), sources wider than one strip, blocks wider than the
// accumulator, blocks too large for the reciprocal division, and clipped rectangles.
TEST(Decimate, FastKernelMatchesTheReference) {
    struct Case {
        int w, h, cx, cy, bitCount;
    };
    const Case cases[] = {
        {5, 5, 2, 2, 24},      {7, 9, 3, 4, 24},      {100, 61, 33, 7, 24},   {640, 480, 160, 120, 24},
        {3000, 6, 1000, 2, 24}, {3000, 6, 7, 2, 24},   {3, 600, 1, 2, 24},     {1500, 3, 1, 1, 24},
        {641, 3, 640, 3, 24},  {5, 5, 2, 2, 32},      {1030, 7, 3, 2, 32},    {2, 1000, 2, 3, 32},
        {200, 300, 2, 1, 24},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        Section src = Make(c.w, c.h, c.bitCount);
        FillRandom(src, seed++);
        for (auto [x, y] : {std::pair{0, 0}, {1, 2}, {-2, -1}}) {
            Section fast = Make(c.cx + 3, c.cy + 3, c.bitCount);
            Section reference = Make(c.cx + 3, c.cy + 3, c.bitCount);
            const auto drawn = corvato::DecimateSection(fast.get(), src.get(), x, y, c.cx, c.cy, c.bitCount, false);
            ASSERT_EQ(drawn, corvato::DecimateSection(reference.get(), src.get(), x, y, c.cx, c.cy, c.bitCount, true));
            // Only a one-pixel rectangle hanging two columns off the left edge draws nothing.
            EXPECT_EQ(drawn, c.cx > 2 || x >= 0 ? corvato::DecimateResult::kDrawn : corvato::DecimateResult::kNothingToDraw);
            EXPECT_EQ(Bytes(fast), Bytes(reference)) << c.w << "×" << c.h << " → " << c.cx << "×" << c.cy << " at "
                                                     << x << "," << y << " " << c.bitCount << " bits";
        }
    }
}

}  // namespace
