// Lens photographs of the test scene converted back into panoramas: the picture matches the
// scene's own panorama over the area the photograph covers, and the horizon and the compass
// letters land where they belong.
#include "lens/lens_conversion.h"
#include "lens_shots.h"
#include "record/panorama_view.h"
#include "picture_checks.h"
#include "scene.h"
#include "shot_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kLetterTolerance = 110;  // channel difference at which a pixel stops counting as letter colour

// Columns (memory order) whose azimuth has a clear horizon, from a column → azimuth function.
template <class AzimuthOf>
std::vector<int> ClearColumns(int width, const AzimuthOf& azimuthOf) {
    // Keeps, in ascending order, each column whose azimuth, as given by azimuthOf, HorizonClearAt
    // accepts.
    std::vector<int> columns;
    for (int x = 0; x < width; ++x)
        if (HorizonClearAt(azimuthOf(x))) columns.push_back(x);
    return columns;
}

// One round-lens run: its name becomes the test's suffix, and the shape and mirror flag go to
// MakeRoundShot.
struct RoundCase {
    const char* name;
    CurveShape shape;
    bool mirror;
};

class RoundTrip : public ::testing::TestWithParam<RoundCase> {};

// A photo of the scene is rendered through the lens, and the panorama size is taken with no
// requested size. The scene's own panorama and a coverage mask are made at that size, and each
// sampling mode's conversion is then scored by PSNR over covered pixels only.
TEST_P(RoundTrip, ConvertedPhotographMatchesTheScene) {
    const RoundCase& c = GetParam();
    auto shot = MakeRoundShot(1200, 900, c.shape, c.mirror);
    ASSERT_TRUE(shot);
    RoundLensConversion& lens = shot->lens;
    Ref<Bitmap24> photo = RenderRoundPhoto(lens, shot->photoWidth, shot->photoHeight);
    const PanoramaSize size = GetRoundPanoramaSize(lens, shot->photoWidth, shot->photoHeight, {});
    // A zero width would leave nothing to compare and would make dPhi below infinite.
    ASSERT_GT(size.width, 0);
    Ref<Bitmap24> truth = RenderRoundTruth(lens, size.width, size.height);
    const std::vector<bool> covered = RoundCoverage(lens, shot->photoWidth, shot->photoHeight, size.width, size.height, 2);

    for (SampleMode mode : {kSampleBilinear, kSampleNearest, kSampleVerticalLinear}) {
        Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
        ASSERT_EQ(picture->Create(size.width, size.height), 1);
        PanoramaView view;
        ASSERT_EQ(ConvertRoundToPicture(lens, photo.get(), picture.get(), view, mode, 2), ConversionStatus::kOk);
        const double psnr = Psnr(*picture, *truth, &covered);
        std::printf("round %s, mode %d: %dx%d, PSNR %.2f dB\n", c.name, int(mode), size.width, size.height, psnr);
        // Bilinear sampling must reach 30 dB; nearest and vertical-linear must reach 26 dB.
        EXPECT_GE(psnr, mode == kSampleBilinear ? 30.0 : 26.0) << c.name << " mode " << mode;
        // Horizon and letter positions are checked on the bilinear picture only.
        if (mode != kSampleBilinear) continue;

        // The horizon: elevation 0 on the row the record's limits put it.
        const double expectedRow = RoundRowOfElevation(lens, size.height, 0);
        // Radians per column over the full circle: 2π / 2000 ≈ 0.00314 for a 2000-column panorama.
        const double dPhi = kScenePi * 2 / size.width;
        // Column x shows azimuth 2π − x·dPhi, so the azimuth falls from left to right, with column
        // 0 at 2π.
        const std::vector<int> columns = ClearColumns(size.width, [&](int x) { return kScenePi * 2 - x * dPhi; });
        // The horizon is searched for ten rows on either side of where it is expected.
        const double row = FindHorizonRow(*picture, columns, int(expectedRow) - 10, int(expectedRow) + 10);
        EXPECT_NEAR(row, expectedRow, 1.0) << c.name;

        // The letters: the same place as in the scene's own panorama, and N, whose strokes are
        // symmetric about the letter's centre, at its azimuth and elevation.
        const int letterRowBegin = int(RoundRowOfElevation(lens, size.height, kLetterBottom - 0.03));
        const int letterRowEnd = int(RoundRowOfElevation(lens, size.height, kLetterBottom + kLetterHeight + 0.03)) + 1;
        for (const CompassLetter& letter : kCompassLetters) {
            const double column = RoundColumnOfAzimuth(lens, size.width, letter.azimuth);
            // The letter's width in columns plus four; for a letter 0.1 rad wide and a dPhi of
            // 0.00314, that is 31 + 4 = 35.
            const int window = int(kLetterWidth / dPhi) + 4;
            const Centroid got = FindColour(*picture, kLetterColour, kLetterTolerance, column, window, letterRowBegin, letterRowEnd);
            // The same search on the scene's own panorama gives the position the converted letter
            // must match.
            const Centroid want = FindColour(*truth, kLetterColour, kLetterTolerance, column, window, letterRowBegin, letterRowEnd);
            // More than 20 matching pixels are required, so a centroid of a few stray pixels is
            // never compared.
            ASSERT_GT(got.count, 20) << letter.letter;
            EXPECT_NEAR(got.column, want.column, 1.0) << c.name << " " << letter.letter;
            EXPECT_NEAR(got.row, want.row, 1.0) << c.name << " " << letter.letter;
            // Only N is also held to the computed azimuth and elevation, since its centroid is its
            // centre; other letters are compared with the scene's panorama alone.
            if (letter.letter == 'N') {
                EXPECT_NEAR(got.column, column, 1.0) << c.name;
                EXPECT_NEAR(got.row, RoundRowOfElevation(lens, size.height, kLetterBottom + kLetterHeight / 2), 1.0);
            }
        }
    }
}

// Test names come from the case names, for example the suffix mirrored.
INSTANTIATE_TEST_SUITE_P(Lenses, RoundTrip,
                         ::testing::Values(RoundCase{"straight", CurveShape::kStraight, false},
                                           RoundCase{"bulging", CurveShape::kBulging, false},
                                           RoundCase{"mirrored", CurveShape::kBulging, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A north direction and a pair of azimuth limits that replace the shot's own.
struct PartialRangeCase {
    const char* name;
    double north, right, left;  // radians; right > left runs across the photo's 0 direction
};

class RoundPartialRange : public ::testing::TestWithParam<PartialRangeCase> {};

TEST_P(RoundPartialRange, CompassLettersStandAtTheAzimuthsTheRecordGives) {
    // Only the record tells a viewer which azimuth a column shows (column 0 is dAngleLeft, the
    // azimuth falling by the span / width per column): each letter the range holds must be found
    // at the column the record puts its azimuth, whatever the lens's north direction.
    const PartialRangeCase& c = GetParam();
    auto shot = MakeRoundShot(1200, 900, CurveShape::kStraight, false);
    ASSERT_TRUE(shot);
    RoundLensConversion& lens = shot->lens;
    lens.dAngleNorthDirection = c.north;
    lens.dAngleRight = c.right;
    lens.dAngleLeft = c.left;
    Ref<Bitmap24> photo = RenderRoundPhoto(lens, shot->photoWidth, shot->photoHeight, RenderOptions{2, 0});
    // Unlike the full-circle test, the size is requested from the limits just set.
    const PanoramaSize size = GetRoundPanoramaSize(
        lens, shot->photoWidth, shot->photoHeight,
        RequestedPanoramaSize(lens.dAngleRight, lens.dAngleLeft, lens.dAngleAbove, lens.dAngleBelow));
    ASSERT_GT(size.width, 0);
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(picture->Create(size.width, size.height), 1);
    PanoramaView view;
    ASSERT_EQ(ConvertRoundToPicture(lens, photo.get(), picture.get(), view, kSampleBilinear, 2), ConversionStatus::kOk);

    // The span is wrapped into (0, 2π]. With across_north's limits, 1.4 − 5.2 = −3.8 becomes
    // 2.483, which equals the record's 1.4 − 5.2 + 2π checked next; for west_to_south, 3.6 − 0.9 =
    // 2.7 needs no wrap.
    double span = view.dAngleLeft - view.dAngleRight;
    if (span <= 0) span += kScenePi * 2;
    EXPECT_NEAR(span, lens.dAngleLeft - lens.dAngleRight + (c.right > c.left ? kScenePi * 2 : 0), 1e-9) << c.name;
    const double perColumn = span / size.width;
    const int rowBegin = int(RoundRowOfElevation(lens, size.height, kLetterBottom - 0.03));
    const int rowEnd = int(RoundRowOfElevation(lens, size.height, kLetterBottom + kLetterHeight + 0.03)) + 1;
    // The letter's width in columns plus four columns of margin, as in the full-circle test.
    const int window = int(kLetterWidth / perColumn) + 4;
    int seen = 0;
    for (const CompassLetter& letter : kCompassLetters) {
        double fromLeft = view.dAngleLeft - letter.azimuth;  // radians from column 0
        // Reduces the distance into [0, 2π), so a letter on the far side of the 0 direction still
        // gets its column: 1.4 − 4.0 = −2.6 becomes 3.683.
        fromLeft -= std::floor(fromLeft / (kScenePi * 2)) * (kScenePi * 2);
        const double column = fromLeft / perColumn;
        // A letter within one window of either edge is skipped as well, not only one outside the
        // span.
        if (column < window || column > size.width - window) continue;  // outside the range
        const Centroid got = FindColour(*picture, kLetterColour, kLetterTolerance, column, window, rowBegin, rowEnd);
        ASSERT_GT(got.count, 20) << c.name << " " << letter.letter << " near column " << column;
        if (letter.letter == 'N') {  // its strokes are symmetric about its centre
            EXPECT_NEAR(got.column, column, 1.5) << c.name;
        } else {
            // Other letters' centroids lie off their centres, so half the letter's width in
            // columns is allowed instead of 1.5.
            EXPECT_NEAR(got.column, column, kLetterWidth / perColumn / 2) << c.name << " " << letter.letter;
        }
        ++seen;
    }
    // Each range must hold at least one letter, or the test would check no position at all.
    EXPECT_GE(seen, 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Ranges, RoundPartialRange,
                         ::testing::Values(PartialRangeCase{"across_north", 1.1, 5.2, 1.4},
                                           PartialRangeCase{"west_to_south", 2.3, 0.9, 3.6},
                                           PartialRangeCase{"around_east", 4.0, 3.9, 5.6}),
                         [](const auto& info) { return std::string(info.param.name); });

// One fisheye run: photo size, curve shape, and the rim angle and radius fraction passed to
// MakeFisheyeShot.
struct FisheyeCase {
    const char* name;
    int photoWidth, photoHeight;
    CurveShape shape;
    double rimAngle;
    double radiusFraction;
};

class FisheyeTrip : public ::testing::TestWithParam<FisheyeCase> {};

// The same comparison as for the round lens, but with a single conversion, since the fisheye
// function takes no sampling mode, and with a coverage check on the horizon columns.
TEST_P(FisheyeTrip, ConvertedPhotographMatchesTheScene) {
    const FisheyeCase& c = GetParam();
    auto shot = MakeFisheyeShot(c.photoWidth, c.photoHeight, c.shape, c.rimAngle, c.radiusFraction);
    ASSERT_TRUE(shot);
    FisheyeLensConversion& lens = shot->lens;
    Ref<Bitmap24> photo = RenderFisheyePhoto(lens, shot->photoWidth, shot->photoHeight);
    const PanoramaSize size = GetFisheyePanoramaSize(lens, shot->photoWidth, shot->photoHeight, {});
    Ref<Bitmap24> truth = RenderFisheyeTruth(lens, size.width, size.height);
    const std::vector<bool> covered = FisheyeCoverage(lens, shot->photoWidth, shot->photoHeight, size.width, size.height, 2);
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(picture->Create(size.width, size.height), 1);
    PanoramaView view;
    ASSERT_EQ(ConvertFisheyeToPicture(lens, photo.get(), picture.get(), view, 2), ConversionStatus::kOk);
    const double psnr = Psnr(*picture, *truth, &covered);
    std::printf("fisheye %s: %dx%d, PSNR %.2f dB\n", c.name, size.width, size.height, psnr);
    EXPECT_GE(psnr, 30.0) << c.name;

    const double expectedRow = FisheyeRowOfElevation(lens, size.height, 0);
    // The azimuth change per column; its sign follows right − left − 2π, so the window below uses
    // its absolute value.
    const double azimuthStep = (lens.dAngleRight - lens.dAngleLeft - kScenePi * 2) / size.width;
    // Columns are measured from the one showing azimuth 0, so column x maps to (x − axisColumn) ·
    // azimuthStep.
    const double axisColumn = FisheyeColumnOfAzimuth(lens, size.width, 0);
    std::vector<int> columns;
    // A column counts only if it is clear and the row-major coverage mask marks its pixel on the
    // expected horizon row as covered.
    for (int x : ClearColumns(size.width, [&](int x) { return (x - axisColumn) * azimuthStep; }))
        if (covered[static_cast<std::size_t>(int(expectedRow)) * size.width + x]) columns.push_back(x);
    // An empty list would leave the horizon unchecked.
    ASSERT_FALSE(columns.empty());
    const double row = FindHorizonRow(*picture, columns, int(expectedRow) - 10, int(expectedRow) + 10);
    EXPECT_NEAR(row, expectedRow, 1.0) << c.name;

    const int rowBegin = int(FisheyeRowOfElevation(lens, size.height, kLetterBottom - 0.03));
    const int rowEnd = int(FisheyeRowOfElevation(lens, size.height, kLetterBottom + kLetterHeight + 0.03)) + 1;
    const int window = int(kLetterWidth / std::abs(azimuthStep)) + 4;
    int seen = 0;
    for (const CompassLetter& letter : kCompassLetters) {
        const double column = FisheyeColumnOfAzimuth(lens, size.width, letter.azimuth);
        // Letters within one window of either edge are skipped too, not only those outside the
        // view.
        if (column < window || column > size.width - window) continue;  // outside the lens's view
        const Centroid got = FindColour(*picture, kLetterColour, kLetterTolerance, column, window, rowBegin, rowEnd);
        const Centroid want = FindColour(*truth, kLetterColour, kLetterTolerance, column, window, rowBegin, rowEnd);
        ASSERT_GT(got.count, 20) << letter.letter;
        EXPECT_NEAR(got.column, want.column, 1.0) << c.name << " " << letter.letter;
        EXPECT_NEAR(got.row, want.row, 1.0) << c.name << " " << letter.letter;
        if (letter.letter == 'N') {
            EXPECT_NEAR(got.column, column, 1.0) << c.name;
            EXPECT_NEAR(got.row, FisheyeRowOfElevation(lens, size.height, kLetterBottom + kLetterHeight / 2), 1.0);
        }
        ++seen;
    }
    EXPECT_GE(seen, 1);
}

// straight_180 uses a rim angle of π/2 on a square photo; equisolid_cut_circle uses a radius
// fraction of 1.25 on a 1200×900 photo.
INSTANTIATE_TEST_SUITE_P(
    Lenses, FisheyeTrip,
    ::testing::Values(FisheyeCase{"straight_180", 1000, 1000, CurveShape::kStraight, 1.5707963267948966, 0.96},
                      FisheyeCase{"equisolid_cut_circle", 1200, 900, CurveShape::kBulging, 1.8, 1.25}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
