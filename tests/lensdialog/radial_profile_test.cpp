#include "corvato_filters.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RadialProfile, SharesEachPixelBetweenTheTwoBinsAroundIt) {
    // 2 × 2 around (0, 0): values 1.0 at distance 0; 0 and 0.2 at distance 1; 1.0 at √2, shared
    // as 0.5858 into bin 1 and 0.4142 into bin 2. R = √2, so three bins:
    // bin 0 = 100; bin 1 = (0 + 0.2 + 0.5858) / (1 + 1 + 0.5858) = 0.3039 → 30; bin 2 = 100.
    TestPicture picture(2, 2);
    picture.Set(0, 0, {255, 0, 0});
    picture.Set(1, 0, {0, 0, 0});
    picture.Set(0, 1, {0, 0, 51});
    picture.Set(1, 1, {10, 255, 10});
    std::vector<int> values(5, -7);
    EXPECT_EQ(getPolarCoorDist(picture.bits.data(), 2, 2, 0, 0, values.data()), 100);
    EXPECT_EQ(values, (std::vector<int>{100, 30, 100, -7, -7}));
}

TEST(RadialProfile, BinsWithoutWeightReportZero) {
    // 3 × 1 around (0, 0): whole distances only, so the outermost bin (3) gets no weight.
    TestPicture line(3, 1);
    line.Set(0, 0, {255, 255, 255});
    line.Set(2, 0, {255, 255, 255});
    std::vector<int> values(5, -7);
    EXPECT_EQ(getPolarCoorDist(line.bits.data(), 3, 1, 0, 0, values.data()), 0);
    EXPECT_EQ(values, (std::vector<int>{100, 0, 100, 0, -7}));

    // A centre beside the picture: bins nearer than the nearest pixel get no weight either.
    TestPicture pair(2, 1);
    pair.Set(0, 0, {255, 0, 0});  // distance 5
    pair.Set(1, 0, {102, 0, 0});  // distance 4, value 0.4
    std::vector<int> far(8, -7);
    EXPECT_EQ(getPolarCoorDist(pair.bits.data(), 2, 1, 5, 0, far.data()), 0);
    EXPECT_EQ(far, (std::vector<int>{0, 0, 0, 0, 40, 100, 0, -7}));
}

TEST(RadialProfile, RefusedInputsWriteNothing) {
    TestPicture picture(4, 4);
    picture.FillRandom(2);
    std::vector<int> values(8, -7);
    const std::vector<int> untouched = values;
    EXPECT_EQ(getPolarCoorDist(nullptr, 4, 4, 1, 1, values.data()), 0);
    EXPECT_EQ(getPolarCoorDist(picture.bits.data(), 0, 4, 1, 1, values.data()), 0);
    EXPECT_EQ(getPolarCoorDist(picture.bits.data(), 0x7fffffff, 0x7fffffff, 1, 1, values.data()), 0);
    EXPECT_EQ(getPolarCoorDist(picture.bits.data(), 4, 4, 1, 1, nullptr), 0);
    // A centre so far away that millions of bins would be needed.
    EXPECT_EQ(getPolarCoorDist(picture.bits.data(), 4, 4, 1 << 23, 0, values.data()), 0);
    EXPECT_EQ(getPolarCoorDist(picture.bits.data(), 4, 4, -0x7fffffff - 1, 0x7fffffff, values.data()), 0);
    EXPECT_EQ(values, untouched);
}

}  // namespace
