#include "credit_mark_art.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The pixel in column x, row y counted from the top: blue, green, red, alpha.
const std::uint8_t* At(const Bitmap32& mark, int x, int y) {
    return mark.GetRows()[mark.Height() - 1 - y] + x * 4;
}

TEST(CreditMarkArt, SizeFormatAndTransparentBackground) {
    const Ref<Bitmap32> mark = corvato::DrawCreditMark();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->Width(), 680);
    EXPECT_EQ(mark->Height(), 260);
    EXPECT_EQ(mark->BitsPerPixel(), 32);
    // Corners and the margins above and below the name are clear.
    for (int y : {0, 1, 258, 259})
        for (int x = 0; x < 680; ++x) ASSERT_EQ(At(*mark, x, y)[3], 0) << x << ", " << y;
    for (int y = 0; y < 260; ++y)
        for (int x : {0, 1, 678, 679}) ASSERT_EQ(At(*mark, x, y)[3], 0) << x << ", " << y;
}

TEST(CreditMarkArt, TheNameAndTheEmblemAreOpaqueAndLight) {
    const Ref<Bitmap32> mark = corvato::DrawCreditMark();
    ASSERT_TRUE(mark);
    struct Area {
        const char* what;
        QRect box;
    };
    const Area areas[] = {{"name", corvato::kCreditMarkNameBox}, {"emblem", corvato::kCreditMarkEmblemBox}};
    for (const Area& a : areas) {
        int lightOpaque = 0, dark = 0;
        for (int y = a.box.top(); y <= a.box.bottom(); ++y)
            for (int x = a.box.left(); x <= a.box.right(); ++x) {
                const std::uint8_t* px = At(*mark, x, y);
                if (px[3] == 255 && px[0] > 240 && px[1] > 240 && px[2] > 240) ++lightOpaque;
                if (px[3] > 100 && px[0] < 60) ++dark;
            }
        const int pixels = a.box.width() * a.box.height();
        // Letters and rings of some weight, with the dark edge that keeps them readable on white.
        EXPECT_GT(lightOpaque, pixels / 10) << a.what;
        EXPECT_GT(dark, pixels / 50) << a.what;
    }
}

}  // namespace
