#include "credit_mark.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Pixel = std::array<int, 3>;  // blue, green, red

Ref<Bitmap24> Picture(int w, int h, Pixel colour) {
    auto p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(p->Create(w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) p->GetRows()[y][x * 3 + c] = static_cast<std::uint8_t>(colour[c]);
    return p;
}

Ref<Bitmap32> Mark(int w, int h, Pixel colour, int alpha) {
    auto m = Ref<Bitmap32>::Adopt(CreateBitmap32());
    EXPECT_EQ(m->Create(w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = m->GetRows()[y] + x * 4;
            for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(colour[c]);
            px[3] = static_cast<std::uint8_t>(alpha);
        }
    return m;
}

// The pixel in column x, row y counted from the picture's top.
Pixel At(const Bitmap24& p, int x, int y) {
    const std::uint8_t* px = p.GetRows()[p.Height() - 1 - y] + x * 3;
    return {px[0], px[1], px[2]};
}

// An opaque white mark on black: every covered pixel becomes (255 · 76 + 0) >> 8 = 75.
constexpr Pixel kBlack{0, 0, 0};
constexpr Pixel kWhite{255, 255, 255};
constexpr Pixel kStamped{75, 75, 75};

TEST(CreditMark, SizeClassesAndTilePositions) {
    // A 100 × 50 mark. Its middle row (half its height, truncated, from its top) lies on the
    // picture's middle row (half the height, truncated).
    struct Case {
        const char* what;
        int width, height;
        int markWidth, markHeight;  // the mark as scaled
        std::vector<int> lefts;     // left edges of the copies
        int top;                    // first covered row, from the top
    };
    const Case cases[] = {
        {"narrow: 0.4, one copy", 500, 61, 40, 20, {0}, 20},
        {"narrower than one tile", 100, 61, 40, 20, {0}, 20},
        {"narrow: 0.4, tile 280, two copies", 799, 61, 40, 20, {0, 399}, 20},
        {"middle: width / 2000, tile 350", 1000, 61, 50, 25, {0, 500}, 18},
        {"middle, odd mark height on an even picture", 1000, 60, 50, 25, {0, 500}, 18},
        {"just below full size", 1999, 61, 99, 49, {0, 999}, 6},
        {"full size, tile 700", 2000, 61, 100, 50, {0, 1000}, 5},
        {"full size, three copies", 2500, 40, 100, 50, {0, 833, 1666}, -5},
    };
    auto mark = Mark(100, 50, kWhite, 255);
    for (const Case& c : cases) {
        const corvato::CreditMarkLayout layout = corvato::CreditMarkLayoutFor(c.width, 100, 50);
        EXPECT_EQ(layout.markWidth, c.markWidth) << c.what;
        EXPECT_EQ(layout.markHeight, c.markHeight) << c.what;
        ASSERT_EQ(layout.copies, static_cast<int>(c.lefts.size())) << c.what;

        const int h = c.height;
        auto picture = Picture(c.width, h, kBlack);
        corvato::StampCreditMark(*picture, *mark);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.width; ++x) {
                bool covered = false;
                for (int left : c.lefts)
                    covered |= x >= left && x < left + c.markWidth && y >= c.top && y < c.top + c.markHeight;
                if (At(*picture, x, y) != (covered ? kStamped : kBlack) && ++wrong <= 3)
                    ADD_FAILURE() << c.what << ": pixel " << x << ", " << y << (covered ? " not stamped" : " stamped");
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(CreditMark, BlendOfOnePixel) {
    // Mark (200, 100, 10), picture (30, 60, 90); k = trunc(alpha · 0.3), channel =
    // (mark · k + picture · (256 − k)) >> 8.
    struct Case {
        int alpha;
        Pixel expected;
    };
    const Case cases[] = {
        {255, {80, 71, 66}},  // k 76: (15200 + 5400) >> 8, (7600 + 10800) >> 8, (760 + 16200) >> 8
        {128, {55, 65, 78}},  // k 38: (7600 + 6540) >> 8, (3800 + 13080) >> 8, (380 + 19620) >> 8
        {100, {49, 64, 80}},  // k 30
        {3, {30, 60, 90}},    // k 0: the picture's own value again
        {0, {30, 60, 90}},    // untouched
    };
    for (const Case& c : cases) {
        // A uniform mark scales to the same values everywhere; a 1 × 1 picture takes its middle.
        auto picture = Picture(1, 1, {30, 60, 90});
        corvato::StampCreditMark(*picture, *Mark(10, 10, {200, 100, 10}, c.alpha));
        EXPECT_EQ(At(*picture, 0, 0), c.expected) << "alpha " << c.alpha;

        std::uint8_t row[3] = {30, 60, 90};
        const std::uint8_t markPixel[4] = {200, 100, 10, static_cast<std::uint8_t>(c.alpha)};
        corvato::BlendCreditMarkRow(row, markPixel, 1);
        EXPECT_EQ((Pixel{row[0], row[1], row[2]}), c.expected) << "alpha " << c.alpha;
    }
}

TEST(CreditMark, TransparentPixelsLeaveThePictureWhateverTheirColour) {
    auto picture = Picture(900, 40, {12, 34, 56});
    corvato::StampCreditMark(*picture, *Mark(60, 30, kWhite, 0));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 900; ++x) ASSERT_EQ(At(*picture, x, y), (Pixel{12, 34, 56})) << x << ", " << y;
}

TEST(CreditMark, TheMarksTopStaysAtTheTop) {
    // Opaque in its upper half only (memory rows run from the bottom in both pictures).
    auto mark = Mark(100, 50, kWhite, 0);
    for (int y = 25; y < 50; ++y)
        for (int x = 0; x < 100; ++x) mark->GetRows()[y][x * 4 + 3] = 255;
    auto picture = Picture(2000, 100, kBlack);  // full size, mark rows 25 … 74 from the top
    corvato::StampCreditMark(*picture, *mark);
    for (int x : {0, 50, 1000, 1090}) {
        EXPECT_EQ(At(*picture, x, 30), kStamped) << x;
        EXPECT_EQ(At(*picture, x, 70), kBlack) << x;
    }
}

TEST(CreditMark, PicturesSmallerThanTheMarkAreCoveredWithinBounds) {
    // The scaled mark overhangs these pictures on every side; all of each picture lies under it.
    struct Case {
        int width, height;
    };
    const Case cases[] = {{1, 1}, {2, 1}, {1, 3}, {30, 5}, {279, 19}, {2100, 3}};
    auto mark = Mark(100, 50, kWhite, 255);
    for (const Case& c : cases) {
        auto picture = Picture(c.width, c.height, kBlack);
        corvato::StampCreditMark(*picture, *mark);
        const corvato::CreditMarkLayout layout = corvato::CreditMarkLayoutFor(c.width, 100, 50);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(At(*picture, x, y), x % layout.step < layout.markWidth ? kStamped : kBlack) << c.width << "×" << c.height << " at " << x << ", " << y;
    }
}

TEST(CreditMark, NothingToStamp) {
    auto picture = Picture(300, 40, {1, 2, 3});
    auto empty = Ref<Bitmap32>::Adopt(CreateBitmap32());
    corvato::StampCreditMark(*picture, *empty);
    corvato::StampCreditMark(*picture, *Mark(2, 2, kWhite, 255));  // scaled to nothing at 0.4
    auto emptyPicture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    corvato::StampCreditMark(*emptyPicture, *Mark(100, 50, kWhite, 255));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_EQ(At(*picture, x, y), (Pixel{1, 2, 3}));
    EXPECT_EQ(corvato::CreditMarkLayoutFor(300, 2, 2).copies, 0);
}

TEST(CreditMark, ScalingInterpolatesAllFourChannels) {
    // A 2 × 2 source into 4 × 4: the weights step by 64 (a quarter) in both directions.
    std::uint8_t source[2][8];
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            std::uint8_t* px = source[row] + col * 4;
            px[0] = static_cast<std::uint8_t>(row * 100);
            px[1] = 40;
            px[2] = static_cast<std::uint8_t>(col * 80 + row * 40);
            px[3] = static_cast<std::uint8_t>(col * 200);
        }
    const std::uint8_t* sourceRows[2] = {source[0], source[1]};
    std::uint8_t destination[4][16] = {};
    std::uint8_t* destinationRows[4] = {destination[0], destination[1], destination[2], destination[3]};
    corvato::ScaleRows32(destinationRows, 4, 4, sourceRows, 2, 2);
    const int alphaByColumn[4] = {0, 50, 100, 150};
    const int blueByRow[4] = {0, 25, 50, 75};
    const int redTable[4][4] = {{0, 20, 40, 60}, {10, 30, 50, 70}, {20, 40, 60, 80}, {30, 50, 70, 90}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const std::uint8_t* px = destination[row] + col * 4;
            EXPECT_EQ(px[0], blueByRow[row]) << col << ", " << row;
            EXPECT_EQ(px[1], 40) << col << ", " << row;
            EXPECT_EQ(px[2], redTable[row][col]) << col << ", " << row;
            EXPECT_EQ(px[3], alphaByColumn[col]) << col << ", " << row;
        }

    // One pixel high: no row pair to interpolate between, nothing visible.
    std::uint8_t thin[12] = {9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255};
    const std::uint8_t* thinRows[1] = {thin};
    std::uint8_t out[2][8];
    std::fill(&out[0][0], &out[0][0] + 16, 7);
    std::uint8_t* outRows[2] = {out[0], out[1]};
    corvato::ScaleRows32(outRows, 2, 2, thinRows, 3, 1);
    for (auto& r : out)
        for (std::uint8_t v : r) EXPECT_EQ(v, 0);
}

}  // namespace
