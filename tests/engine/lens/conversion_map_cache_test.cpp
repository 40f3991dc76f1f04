// A batch's mapping cache: a photograph only ever gets the mapping it would compute itself, one
// mapping is built once however many workers ask at once, refused memory leaves the pixels alone,
// and the memory taken is given back.
#include "lens/conversion_map_cache.h"
#include "lens/lens_conversion.h"
#include "lens/lens_conversion_kernels.h"
#include "lens/lens_conversion_test_support.h"
#include "record/panorama_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace conversion_test;

namespace {

// The status and the picture of one conversion, kept together so a test can hold a batch result to
// a stand-alone one.
struct Converted {
    ConversionStatus status;
    Ref<Bitmap24> picture;
};

// Converts on one thread into a fresh blank W × H picture. With a cache it runs the fast kernel
// through that cache; without one it runs the scalar kernel, which the tests use as the
// stand-alone answer. The lens is taken by value, so the caller's lens is never altered.
Converted Fisheye(FisheyeLensConversion lens, const Bitmap24& photo, int W, int H, ConversionMapCache* maps) {
    Converted c{ConversionStatus::kOk, MakeBlank(W, H)};
    PanoramaView view;
    c.status = ConvertFisheyeWithKernel(lens, &photo, c.picture.get(), view, 1,
                                        maps ? ConversionKernel::kFast : ConversionKernel::kScalar, maps);
    return c;
}

// The round-lens twin of Fisheye: the same choice of kernel by whether a cache is given, with the
// sample mode passed through.
Converted Round(RoundLensConversion lens, const Bitmap24& photo, int W, int H, SampleMode mode,
                ConversionMapCache* maps) {
    Converted c{ConversionStatus::kOk, MakeBlank(W, H)};
    PanoramaView view;
    c.status = ConvertRoundWithKernel(lens, &photo, c.picture.get(), view, mode, 1,
                                      maps ? ConversionKernel::kFast : ConversionKernel::kScalar, maps);
    return c;
}

TEST(ConversionMapCache, EveryValueThatDecidesTheFisheyeMappingKeepsMappingsApart) {
    // After a first photograph, a second that differs in one value must get its own mapping, not
    // the first one's.
    Curve bulging(2.0);
    // A second curve whose values differ from the bulging one: at knot 0.5 it gives 0.8 × 0.5 +
    // 0.2 × 0.25 = 0.45.
    LensCurve flatter;
    double knots[kCurvePoints], values[kCurvePoints];
    DefaultCurveKnots(knots);
    for (int i = 0; i < kCurvePoints; ++i) values[i] = 0.8 * knots[i] + 0.2 * knots[i] * knots[i];
    // Without a built curve, the "another curve" case would have nothing valid to swap in.
    ASSERT_TRUE(flatter.Build(knots, values, kCurvePoints));
    // Each case changes one thing. The sizes default to those of the first conversion (a 200 × 200
    // photo, a 60 × 40 panorama), so a size case overrides only the one size it names.
    struct Case {
        const char* name;
        std::function<void(FisheyeLensConversion&)> change;
        int photoWidth = 200, photoHeight = 200, W = 60, H = 40;
    };
    const std::vector<Case> cases = {
        {"centre x", [](FisheyeLensConversion& l) { l.ptCenterX += 1; }},
        {"centre y", [](FisheyeLensConversion& l) { l.ptCenterY -= 1; }},
        {"radius", [](FisheyeLensConversion& l) { l.nRadiusOuter += 1; }},
        {"rim angle", [](FisheyeLensConversion& l) { l.profile.dAngleAbove += 0.01; }},
        {"curve out of use", [](FisheyeLensConversion& l) { l.profile.curveInUse = false; }},
        {"another curve", [&](FisheyeLensConversion& l) { l.profile.curve = &flatter; }},
        {"left limit", [](FisheyeLensConversion& l) { l.dAngleLeft -= 0.1; }},
        {"right limit", [](FisheyeLensConversion& l) { l.dAngleRight += 0.1; }},
        {"upper limit", [](FisheyeLensConversion& l) { l.dAngleAbove -= 0.1; }},
        {"lower limit", [](FisheyeLensConversion& l) { l.dAngleBelow += 0.1; }},
        {"photo width", [](FisheyeLensConversion&) {}, 201, 200},
        {"photo height", [](FisheyeLensConversion&) {}, 200, 203},
        {"panorama width", [](FisheyeLensConversion&) {}, 200, 200, 61, 40},
        {"panorama height", [](FisheyeLensConversion&) {}, 200, 200, 60, 41},
    };
    FisheyeLensConversion first = MakeFisheyeLens(&bulging.curve);
    first.profile.curveInUse = true;
    Ref<Bitmap24> firstPhoto = MakeNoise(200, 200, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cache for each case, so the counts cover only this case's two photographs.
        ConversionMapCache maps(nullptr, nullptr);
        ASSERT_EQ(Fisheye(first, *firstPhoto, 60, 40, &maps).status, ConversionStatus::kOk);
        FisheyeLensConversion second = first;
        c.change(second);
        Ref<Bitmap24> photo = MakeNoise(c.photoWidth, c.photoHeight, 6);
        // The same lens and photo converted without a cache; the batch picture must match it pixel
        // for pixel.
        const Converted alone = Fisheye(second, *photo, c.W, c.H, nullptr);
        const Converted batch = Fisheye(second, *photo, c.W, c.H, &maps);
        ASSERT_EQ(alone.status, ConversionStatus::kOk);
        ASSERT_EQ(batch.status, ConversionStatus::kOk);
        EXPECT_TRUE(SamePixels(*batch.picture, *alone.picture));
        // Two builds and no reuse mean the changed value led to a mapping of its own instead of a
        // match on the first.
        EXPECT_EQ(maps.GetCounts().built, 2);
        EXPECT_EQ(maps.GetCounts().reused, 0);
    }
}

// The test expects the cache to match curves by what they hold, not by where they are: two
// separately built equal curves give one build and one reuse.
TEST(ConversionMapCache, AnEqualCurveOfAnotherProfileSharesTheMapping) {
    // Each photograph of a batch loads its own profile: equal curves are different objects.
    Curve mine(2.0), theirs(2.0);
    FisheyeLensConversion lens = MakeFisheyeLens(&mine.curve);
    lens.profile.curveInUse = true;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 7);
    ConversionMapCache maps(nullptr, nullptr);
    ASSERT_EQ(Fisheye(lens, *photo, 50, 50, &maps).status, ConversionStatus::kOk);
    lens.profile.curve = &theirs.curve;
    ASSERT_EQ(Fisheye(lens, *photo, 50, 50, &maps).status, ConversionStatus::kOk);
    EXPECT_EQ(maps.GetCounts().built, 1);
    EXPECT_EQ(maps.GetCounts().reused, 1);
}

// After one refusal the cache is expected not to ask again. Each of the three photographs still
// converts, without a mapping, to the stand-alone pixels.
TEST(ConversionMapCache, RefusedMemoryConvertsWithoutTheMappingAndAsksOnce) {
    Curve straight;
    const FisheyeLensConversion lens = MakeFisheyeLens(&straight.curve);
    Ref<Bitmap24> photo = MakeNoise(200, 200, 8);
    int asked = 0, givenBack = 0;
    // The grant counts each request and refuses it (the comma expression yields false); the
    // release counts each call.
    ConversionMapCache maps([&](std::uint64_t) { return ++asked, false; }, [&](std::uint64_t) { ++givenBack; });
    const Converted alone = Fisheye(lens, *photo, 64, 48, nullptr);
    for (int photograph = 0; photograph < 3; ++photograph) {
        const Converted batch = Fisheye(lens, *photo, 64, 48, &maps);
        ASSERT_EQ(batch.status, ConversionStatus::kOk);
        EXPECT_TRUE(SamePixels(*batch.picture, *alone.picture)) << photograph;
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(maps.GetCounts().refused, 1);
    EXPECT_EQ(maps.GetCounts().built, 0);
    // Nothing was granted, so nothing is held and nothing is given back.
    EXPECT_EQ(maps.BytesHeld(), 0u);
    EXPECT_EQ(givenBack, 0);
}

// Two panorama sizes force two mappings, each costing FisheyeSampleMapBytes for its size.
TEST(ConversionMapCache, TheBytesTakenAreGivenBackWhenTheBatchEnds) {
    Curve straight;
    Ref<Bitmap24> small = MakeNoise(200, 200, 9), large = MakeNoise(260, 240, 9);
    std::uint64_t taken = 0, givenBack = 0;
    {
        // This grant adds each request to the total and accepts it.
        ConversionMapCache maps([&](std::uint64_t bytes) { return taken += bytes, true; },
                                [&](std::uint64_t bytes) { givenBack += bytes; });
        FisheyeLensConversion lens = MakeFisheyeLens(&straight.curve);
        ASSERT_EQ(Fisheye(lens, *small, 64, 48, &maps).status, ConversionStatus::kOk);
        ASSERT_EQ(Fisheye(lens, *large, 80, 70, &maps).status, ConversionStatus::kOk);
        EXPECT_EQ(taken, FisheyeSampleMapBytes(64, 48) + FisheyeSampleMapBytes(80, 70));
        EXPECT_EQ(maps.BytesHeld(), taken);
        EXPECT_EQ(givenBack, 0u);
    }
    EXPECT_EQ(givenBack, taken);
}

// Four threads ask for the same mapping at once; the test expects one build and three reuses.
TEST(ConversionMapCache, WorkersAskingAtOnceShareOneBuild) {
    Curve bulging(2.0);
    FisheyeLensConversion lens = MakeFisheyeLens(&bulging.curve);
    lens.profile.curveInUse = true;
    Ref<Bitmap24> photo = MakeNoise(200, 200, 10);
    const Converted alone = Fisheye(lens, *photo, 90, 70, nullptr);
    // A slow grant keeps the first builder busy while the others arrive.
    ConversionMapCache maps(
        [](std::uint64_t) {
            // 50 ms is enough for the other three threads to arrive while the first is still
            // inside the grant.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return true;
        },
        nullptr);
    constexpr int kWorkers = 4;
    // The results are sized before any thread starts, so each thread writes its own slot without
    // the vector moving.
    std::vector<Converted> results(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] { results[w] = Fisheye(lens, *photo, 90, 70, &maps); });
    for (std::thread& t : workers) t.join();
    for (int w = 0; w < kWorkers; ++w) {
        ASSERT_EQ(results[w].status, ConversionStatus::kOk);
        EXPECT_TRUE(SamePixels(*results[w].picture, *alone.picture)) << w;
    }
    EXPECT_EQ(maps.GetCounts().built, 1);
    EXPECT_EQ(maps.GetCounts().reused, kWorkers - 1);
}

// Every combination of flip and sample mode gets its own cache, and the batch pixels must match
// the stand-alone ones each time.
TEST(ConversionMapCache, RoundLensBatchesGiveTheSamePixelsInEveryMode) {
    Curve bulging(2.0);
    Ref<Bitmap24> photo = MakeNoise(230, 190, 14);
    for (bool reverse : {false, true})
        for (SampleMode mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
            SCOPED_TRACE(std::string(reverse ? "reversed" : "upright") + ", mode " + std::to_string(mode));
            RoundLensConversion lens = MakeRoundLens(&bulging.curve);
            lens.bReverseVertical = reverse;
            ConversionMapCache maps(nullptr, nullptr);
            // North 0.3 twice, then 1.1: the second 0.3 reuses the first one's tables and 1.1
            // builds its own, giving 2 builds and 1 reuse.
            for (double north : {0.3, 0.3, 1.1}) {
                lens.dAngleNorthDirection = north;
                const Converted alone = Round(lens, *photo, 97, 31, mode, nullptr);
                const Converted batch = Round(lens, *photo, 97, 31, mode, &maps);
                ASSERT_EQ(alone.status, ConversionStatus::kOk);
                ASSERT_EQ(batch.status, ConversionStatus::kOk);
                EXPECT_TRUE(SamePixels(*batch.picture, *alone.picture)) << "north " << north;
            }
            // The repeated north shares its column tables; the other one has its own.
            EXPECT_EQ(maps.GetCounts().built, 2);
            EXPECT_EQ(maps.GetCounts().reused, 1);
        }
}

}  // namespace
