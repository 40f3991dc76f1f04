/*
 * Checks that corvato::FilterWithProfile gives the same result as the exported entry points. The
 * same seeded picture is built twice. One copy goes through the step. The other goes through the
 * matching getKestrinParams call for the area and then affectKestrinFilterProfile. The parameters
 * and every byte must agree. A second test covers profile 0 and a bitmap that was never created.
 */
#include "picture/bitmap.h"
#include "corvato_filters.h"
#include "filter_step.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The same size and seed give identical bytes, which the comparison depends on. Each row draws
// from rng() % (40 + 215 · row / height): row 0 stays in 0 … 39, and row 89 of 90 allows 0 … 251.
Ref<Bitmap24> RandomPicture(int width, int height, unsigned seed) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(picture->Create(width, height), 1);
    std::mt19937 rng(seed);
    // Darker towards the bottom so that the measurement finds real shadows.
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < width * 3; ++i)
            picture->GetRows()[row][i] = static_cast<std::uint8_t>(rng() % (40 + 215 * row / height));
    return picture;
}

std::vector<std::uint8_t> Bytes(const Bitmap24& p) {
    // Copies Stride · Height bytes, so any row padding must match as well.
    return {p.GetBits(), p.GetBits() + p.Stride() * static_cast<std::size_t>(p.Height())};
}

// The step the converter and the dialog share must do exactly what the exported measuring and
// filtering functions do for the same area.
TEST(FilterStep, MeasuresTheAreaAndAppliesTheProfileLikeTheEntryPoints) {
    using Shape = corvato::FilterArea::Shape;
    // The whole-picture area ignores its centre and radii; the other two shapes pass them on to
    // the lens-view measuring calls.
    const corvato::FilterArea areas[] = {
        {Shape::kWholePicture, 0, 0, 0, 0},
        {Shape::kFisheyeDisc, 60, 45, 0, 40},
        {Shape::kRoundLensRing, 60, 45, 15, 44},
    };
    for (const corvato::FilterArea& area : areas) {
        for (int profile : {2, 11, 16}) {
            Ref<Bitmap24> stepped = RandomPicture(121, 90, 7);
            Ref<Bitmap24> direct = RandomPicture(121, 90, 7);
            FilterParams used{};
            ASSERT_TRUE(corvato::FilterWithProfile(*stepped, profile, area, &used));

            FilterParams params{};
            BYTE* bits = direct->GetBits();
            switch (area.shape) {
                case Shape::kWholePicture: getKestrinParamsFromUsualView(bits, 121, 90, &params); break;
                case Shape::kFisheyeDisc:
                    getKestrinParamsFromLensViewFisheye(bits, 121, 90, area.centreX, area.centreY, area.radiusOuter, &params);
                    break;
                case Shape::kRoundLensRing:
                    getKestrinParamsFromLensViewRound(bits, 121, 90, area.centreX, area.centreY, area.radiusInner,
                                                      area.radiusOuter, &params);
                    break;
            }
            // Initialises the profiles before affectKestrinFilterProfile so the table is ready
            // whichever test runs first.
            initKestrinFilterProfiles();
            affectKestrinFilterProfile(bits, 121, 90, profile, &params);
            // Compares all five measured and curve fields byte for byte.
            EXPECT_EQ(std::memcmp(&used, &params, sizeof params), 0) << profile;
            EXPECT_EQ(Bytes(*stepped), Bytes(*direct)) << "profile " << profile;
        }
    }
}

TEST(FilterStep, ProfileZeroAndEmptyPicturesAreLeftAlone) {
    Ref<Bitmap24> picture = RandomPicture(16, 16, 3);
    const std::vector<std::uint8_t> before = Bytes(*picture);
    // Filled with 9 so the checks below show which fields were really written.
    FilterParams used{9, 9, 9, 9, 9};
    // Profile 0 returns false, leaves the pixels alone and zeroes the curve values.
    EXPECT_FALSE(corvato::FilterWithProfile(*picture, 0, {}, &used));
    EXPECT_EQ(Bytes(*picture), before);
    EXPECT_EQ(used.darkLift, 0);
    EXPECT_EQ(used.curveStrength, 0);

    Ref<Bitmap24> empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    // For a bitmap that was never created, the step still returns false but hands back profile 5's
    // curve values. The measured fields stay 0 because nothing was measured.
    EXPECT_FALSE(corvato::FilterWithProfile(*empty, 5, {}, &used));
    EXPECT_EQ(used.darkLift, 80);  // the profile's curve values, nothing measured
    EXPECT_EQ(used.blackPoint, 0);
}

}  // namespace
