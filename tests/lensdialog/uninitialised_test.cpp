// The profile table before initKestrinFilterProfiles: a process of its own, since initialisation
// cannot be undone.
#include "corvato_filters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(KestrinBeforeInitialisation, EveryTableFunctionAnswersAsForAnInvalidIndex) {
    ASSERT_EQ(isKestrinInitialized(), 0);
    // The count answers 17 even before initialisation; only the name and the values come back
    // empty or zero.
    EXPECT_EQ(getKestrinFilterProfileNumber(), 17);
    EXPECT_STREQ(getKestrinFilterProfileName(3), "");
    const KestrinCurveValues v = getKestrinFilterProfile(3);
    EXPECT_EQ(v.darkLift, 0);
    EXPECT_EQ(v.highlight, 0);
    EXPECT_EQ(v.curveStrength, 0);

    // Two 3-byte pixels and two padding bytes make one row padded to 4 bytes.
    std::vector<std::uint8_t> pixels = {10, 200, 90, 30, 40, 50, 0, 0};  // two pixels, one row
    const std::vector<std::uint8_t> before = pixels;
    // Every field is non-zero, so the checks below show that only the first three are reset while
    // blackPoint and whiteMargin keep 8 and 9.
    FilterParams params{5, 6, 7, 8, 9};
    affectKestrinFilterProfile(pixels.data(), 2, 1, 3, &params);
    EXPECT_EQ(pixels, before);
    EXPECT_EQ(params.darkLift, 0);
    EXPECT_EQ(params.highlight, 0);
    EXPECT_EQ(params.curveStrength, 0);
    EXPECT_EQ(params.blackPoint, 8);
    EXPECT_EQ(params.whiteMargin, 9);

    initKestrinFilterProfiles();
    EXPECT_EQ(isKestrinInitialized(), 1);
    EXPECT_STREQ(getKestrinFilterProfileName(3), "明るい室内S-");
    // The same pixels and params are used again, and now profile 3 writes darkLift 80 and changes
    // the pixels.
    affectKestrinFilterProfile(pixels.data(), 2, 1, 3, &params);
    EXPECT_EQ(params.darkLift, 80);
    EXPECT_NE(pixels, before);
}

}  // namespace
