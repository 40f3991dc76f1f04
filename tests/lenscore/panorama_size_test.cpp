// How large converted panoramas are made: every bound scales both sides alike.
#include "panorama_size.h"
#include "photo_conversion.h"

#include "shipped_lenses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using corvato::SizeLimits;

constexpr double kDegree = kShippedPi / 180;

TEST(PanoramaSize, EveryBoundScalesBothSidesByOneFactor) {
    struct Case {
        PanoramaSize natural, bounds, expected;
    };
    const Case cases[] = {
        {{3000, 3000}, {0, 0}, {3000, 3000}},           // no bound
        {{3000, 3000}, {4095, 8191}, {3000, 3000}},     // bounds that do not bind
        {{3000, 3000}, {3000, 3000}, {3000, 3000}},     // exactly at the bound
        {{12000, 12000}, {4095, 8191}, {4095, 4095}},   // the narrower bound decides
        {{12000, 12000}, {8191, 4095}, {4095, 4095}},
        {{18856, 4208}, {8191, 3412}, {8191, 1827}},    // the width binds harder than the height
        {{1416, 320}, {8191, 227}, {1004, 227}},        // the height binds
        {{4712, 1056}, {2000, -1}, {2000, 448}},        // a negative bound is none
        {{100000, 1}, {10, 0}, {10, 1}},                // never below one pixel
        {{0, 500}, {100, 100}, {0, 0}},                 // nothing to fit
    };
    for (const Case& c : cases) {
        const PanoramaSize size = corvato::FitPanoramaSize(c.natural, c.bounds);
        EXPECT_EQ(size.width, c.expected.width) << c.natural.width << "×" << c.natural.height;
        EXPECT_EQ(size.height, c.expected.height) << c.natural.width << "×" << c.natural.height;
    }
}

TEST(PanoramaSize, HugePhotographsKeepTheirPanoramasProportions) {
    const SizeLimits dialog{6000, 6000};
    const SizeLimits small{2000, 3000};
    // A 180° fisheye asks for 4095 × 8191; a round lens spanning 75° up and down for 8191 × 3412.
    const PanoramaSize fisheye180 = RequestedPanoramaSize(-kShippedPi / 2, kShippedPi / 2, kShippedPi / 2, -kShippedPi / 2);
    const PanoramaSize round75 = RequestedPanoramaSize(0, 0, 30 * kDegree, -45 * kDegree);
    ASSERT_EQ(fisheye180.width, 4095);
    ASSERT_EQ(fisheye180.height, 8191);
    ASSERT_EQ(round75.height, 3412);
    struct Case {
        int viewType, photoWidth, photoHeight;
        double ratio;
        PanoramaSize requested;
        const SizeLimits* limits;
        PanoramaSize expected;
    };
    const Case cases[] = {
        {1, 12000, 12000, 0, fisheye180, nullptr, {4095, 4095}},
        {1, 12000, 12000, 0, fisheye180, &dialog, {4095, 4095}},
        {2, 12000, 9000, 0, fisheye180, &small, {2000, 2000}},
        {1, 3000, 2000, 0, fisheye180, nullptr, {2000, 2000}},     // ordinary sizes stay as they were
        {1, 3000, 2000, 0, fisheye180, &small, {2000, 2000}},
        {1, 3000, 2000, 0, {0, 0}, nullptr, {2000, 2000}},         // no request
        // h2 = 6000: 18856 × 4208 unbound.
        {3, 16000, 12000, 0.3, round75, nullptr, {8191, 1827}},
        {3, 16000, 12000, 0.3, round75, &dialog, {6000, 1338}},
        // h2 = 1125: 3536 × 800, as the round sample converts; the width limit scales the height too.
        {3, 3000, 2250, 0.3, round75, nullptr, {3536, 800}},
        {3, 3000, 2250, 0.3, round75, &small, {3000, 678}},
        // The first limit is the fisheye's; the round lens's width follows the second only.
        {3, 3000, 2250, 0.3, round75, &dialog, {3536, 800}},
    };
    for (const Case& c : cases) {
        const PanoramaSize unbound = corvato::UnboundPanoramaSize(c.viewType, c.photoWidth, c.photoHeight, c.ratio);
        const PanoramaSize size = corvato::ConvertedPanoramaSize(unbound, c.requested, c.viewType, c.limits);
        EXPECT_EQ(size.width, c.expected.width) << "kind " << c.viewType << ", " << c.photoWidth << "×" << c.photoHeight;
        EXPECT_EQ(size.height, c.expected.height) << "kind " << c.viewType << ", " << c.photoWidth << "×" << c.photoHeight;
        // Width over height stays the unbound one to within the whole-pixel rounding.
        EXPECT_NEAR(double(size.width) / size.height, double(unbound.width) / unbound.height,
                    double(unbound.width) / unbound.height / size.height + 1e-9);
    }
    EXPECT_EQ(corvato::UnboundPanoramaSize(0, 100, 100, 0).width, 0);    // an ordinary photograph converts nothing
    EXPECT_EQ(corvato::UnboundPanoramaSize(3, 100, 100, 1.0).width, 0);  // a ring with no rows
}

// Lenses whose angle limits ask for less than the photograph holds, so that the requested size
// binds on photographs small enough to convert in a test.
struct NarrowLenses {
    fs::path dir;
    NarrowLenses() {
        char pattern[] = "/tmp/ombrina-size-XXXXXX";
        dir = mkdtemp(pattern);
        // A fisheye seeing 30° around its axis asks for 1365 × 2730.
        const ShippedLens fisheye{"narrow-fisheye.ivl", "narrow fisheye", 1, false, 0, 30 * kDegree, 0,
                                  LensProjection::Equidistant, false, 0.5, 0.5, 0.0, 0.95, "", 0, 0};
        // A ring spanning 5° up and down asks for 8191 × 227.
        const ShippedLens round{"narrow-ring.ivl", "narrow ring", 3, false, 0.3, 30 * kDegree, 25 * kDegree,
                                LensProjection::Equidistant, false, 0.5, 0.5, 0.29, 0.94, "", 0, 0};
        for (const ShippedLens& lens : {fisheye, round}) {
            const std::string ivl = (dir / lens.file).string();
            EXPECT_TRUE(WriteLensInformationFile(lens, ivl));
            EXPECT_TRUE(WriteLensDefaultsFile(lens, ivl.substr(0, ivl.size() - 4) + ".ini"));
        }
    }
    ~NarrowLenses() { fs::remove_all(dir); }
};

TEST(PanoramaSize, ConvertedPanoramasKeepTheirProportionsWhenTheLensAsksForLess) {
    NarrowLenses lenses;
    struct Case {
        const char* file;
        int photoWidth, photoHeight;
        bool limitSize;
        PanoramaSize expected;
    };
    // Fisheye: 1600² unbound, the request's 1365 across binds. Ring: h2 = 450 gives 1416 × 320
    // unbound, the request's 227 rows bind.
    const Case cases[] = {
        {"narrow-fisheye.ivl", 1600, 1600, false, {1365, 1365}},
        {"narrow-fisheye.ivl", 1600, 1600, true, {1365, 1365}},
        {"narrow-ring.ivl", 1200, 900, false, {1004, 227}},
        {"narrow-ring.ivl", 1200, 900, true, {1004, 227}},
    };
    for (const Case& c : cases) {
        LensInfo info;
        std::string error;
        ASSERT_TRUE(ReadLensInfo((lenses.dir / c.file).string(), info, error)) << error;
        auto photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
        ASSERT_EQ(photo->Create(c.photoWidth, c.photoHeight), 1);
        const LensKind kind = info.viewType == 3 ? LensKind::Round : LensKind::Fisheye;
        const LensPlacement placement =
            corvato::DialogPlacement(LoadLensDefaults(info.path), c.photoWidth, c.photoHeight, kind);
        corvato::LensPhotoState state;
        ASSERT_TRUE(corvato::TakePhotoIn(photo.get(), info, placement, SizeLimits{}, state, error)) << error;
        // The preview is made at the same proportions.
        EXPECT_EQ(state.panorama->GetPicture()->Width(), c.expected.width) << c.file;
        EXPECT_EQ(state.panorama->GetPicture()->Height(), c.expected.height) << c.file;
        corvato::ConversionChoices choices;
        choices.limitSize = c.limitSize;
        ASSERT_TRUE(corvato::ConvertPhoto(state, choices, error)) << error;
        EXPECT_EQ(state.panorama->GetPicture()->Width(), c.expected.width) << c.file << " limited " << c.limitSize;
        EXPECT_EQ(state.panorama->GetPicture()->Height(), c.expected.height) << c.file << " limited " << c.limitSize;
    }
}

}  // namespace
