// The fisheye sample map against the fisheye kernel: the same pixels on every geometry, from the
// portable and the vector application alike.
#include "lens/conversion_map_cache.h"
#include "lens/fisheye_sample_map.h"
#include "lens/lens_conversion.h"
#include "lens/lens_conversion_kernels.h"
#include "lens/lens_conversion_test_support.h"
#include "record/panorama_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace conversion_test;

namespace {

// A named case: a photo size, a lens, and the panorama size to convert into.
struct Geometry {
    std::string name;
    int photoWidth, photoHeight;
    FisheyeLensConversion lens;
    int width, height;  // output
};

// The kernel tests' random geometries, on photos of several sizes.
std::vector<Geometry> RandomGeometries(const LensCurve* straight, const LensCurve* bulging) {
    std::vector<Geometry> geometries;
    // The fixed seed gives the same 24 geometries on every run.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 24; ++trial) {
        // Odd trials use the bulging curve with the curve in use; even trials use the straight one
        // with it off.
        FisheyeLensConversion lens = MakeFisheyeLens(trial % 2 ? bulging : straight);
        lens.profile.curveInUse = trial % 2 != 0;
        lens.ptCenterX = 60 + static_cast<int>(unit(rng) * 90);
        lens.ptCenterY = 50 + static_cast<int>(unit(rng) * 80);
        lens.nRadiusOuter = 40 + static_cast<int>(unit(rng) * 100);
        lens.profile.dAngleAbove = 1.0 + unit(rng) * 1.2;
        lens.dAngleLeft = 0.2 + unit(rng) * 1.6;
        // The right limit sits between 2π − 1.8 and 2π − 0.2, mirroring the left limit's range of
        // 0.2 to 1.8.
        lens.dAngleRight = kTwoPi - 0.2 - unit(rng) * 1.6;
        lens.dAngleAbove = 0.1 + unit(rng) * 1.4;
        lens.dAngleBelow = -0.1 - unit(rng) * 1.4;
        lens.dAngleNorthDirection = unit(rng) * kTwoPi;
        // Sizes grow with the trial. Trial 0 gives a 190 × 170 photo and a 30 × 25 panorama; trial
        // 23 gives 213 × 216 and 99 × 71.
        geometries.push_back({"random " + std::to_string(trial), 190 + trial, 170 + 2 * trial, lens, 30 + trial * 3,
                              25 + trial * 2});
    }
    return geometries;
}

// Tiny and odd sizes, and circles cut by each edge of the photo or centred off it.
std::vector<Geometry> EdgeGeometries(const LensCurve* straight, const LensCurve* bulging) {
    // Builds a lens with the given centre and radius. The curve is in use only when it is the
    // bulging one.
    auto lens = [&](int cx, int cy, int radius, bool curved) {
        FisheyeLensConversion l = MakeFisheyeLens(curved ? bulging : straight);
        l.profile.curveInUse = curved;
        l.ptCenterX = cx;
        l.ptCenterY = cy;
        l.nRadiusOuter = radius;
        return l;
    };
    return {
        {"one-pixel panorama", 200, 200, lens(100, 100, 90, false), 1, 1},
        {"odd panorama", 200, 200, lens(100, 100, 90, true), 13, 7},
        {"one row", 200, 200, lens(100, 100, 90, false), 29, 1},
        {"one column", 200, 200, lens(100, 100, 90, true), 1, 23},
        {"2 × 2 photo", 2, 2, lens(1, 1, 3, false), 17, 9},
        {"1 × 1 photo", 1, 1, lens(0, 0, 2, false), 9, 9},
        {"3 × 5 photo", 3, 5, lens(1, 2, 4, true), 11, 10},
        {"cut left", 150, 120, lens(30, 60, 70, false), 41, 37},
        {"cut right", 150, 120, lens(125, 60, 70, true), 41, 37},
        {"cut top and bottom", 150, 120, lens(75, 60, 100, false), 64, 48},
        {"centre below the photo", 150, 120, lens(75, -20, 60, true), 35, 33},
        {"centre right of the photo", 150, 120, lens(170, 60, 50, false), 35, 33},
        {"wide odd photo", 333, 77, lens(166, 38, 120, true), 71, 71},
    };
}

TEST(FisheyeSampleMap, BatchConversionGivesTheKernelsPixelsOnEveryGeometry) {
    Curve straight, bulging(2.0);
    std::vector<Geometry> geometries = RandomGeometries(&straight.curve, &bulging.curve);
    for (Geometry& g : EdgeGeometries(&straight.curve, &bulging.curve)) geometries.push_back(g);
    int cached = 0;
    for (const Geometry& g : geometries) {
        SCOPED_TRACE(g.name);
        Ref<Bitmap24> photo = MakeNoise(g.photoWidth, g.photoHeight, 12);
        Ref<Bitmap24> plain = MakeBlank(g.width, g.height);
        PanoramaView plainView;
        FisheyeLensConversion plainLens = g.lens;
        // The scalar kernel with no cache sets the expected status. A refusal must be a refusal
        // through the cache too.
        const ConversionStatus plainStatus =
            ConvertFisheyeWithKernel(plainLens, photo.get(), plain.get(), plainView, 1, ConversionKernel::kScalar);
        ConversionMapCache maps(nullptr, nullptr);
        // The first photograph builds the map, the second is served from it.
        for (int photograph = 0; photograph < 2; ++photograph) {
            Ref<Bitmap24> batch = MakeBlank(g.width, g.height);
            PanoramaView view;
            FisheyeLensConversion lens = g.lens;
            ASSERT_EQ(ConvertFisheyeWithKernel(lens, photo.get(), batch.get(), view, 1, ConversionKernel::kFast, &maps),
                      plainStatus);
            // A refused geometry has no pixels to compare, and no mapping to count.
            if (plainStatus != ConversionStatus::kOk) continue;
            ASSERT_TRUE(SamePixels(*batch, *plain)) << "photograph " << photograph;
            // The view's limits must also come out the same as the stand-alone conversion's.
            EXPECT_EQ(view.dAngleLeft, plainView.dAngleLeft);
            EXPECT_EQ(view.dAngleBelow, plainView.dAngleBelow);
        }
        if (plainStatus != ConversionStatus::kOk) continue;
        const ConversionMapCache::Counts counts = maps.GetCounts();
        // The first photograph builds the mapping and the second reuses it.
        EXPECT_EQ(counts.built, 1);
        EXPECT_EQ(counts.reused, 1);
        cached += counts.built;
    }
    // 24 random plus 13 edge geometries make 37; more than 30 must convert, each adding one build.
    EXPECT_GT(cached, 30);  // nearly every geometry converts
}

// A mapping as the conversion driver makes it, with the axis where the caller says.
struct ManualMapping {
    // m points into this object's own cosine and sine tables, so m is used only while this object
    // lives.
    FisheyeMapping m;
    std::vector<double> cosTable, sinTable;
    ManualMapping(int W, int H, int axisColumn, int axisRow, double cx, double cy, double radius,
                  const LensCurve* curve) {
        m.centerX = cx;
        m.centerY = cy;
        m.radius = radius;
        m.rimAngle = kHalfPi;
        m.curve = curve;
        m.axisColumn = axisColumn;
        m.axisRow = axisRow;
        // A negative step: with W = 8, each column moves −0.3 radians away from the axis column.
        m.azimuthStep = -2.4 / W;
        m.elevationStep = 1.5 / H;
        // Enough table entries for the farther side of the axis. W = 7 with axis 3 gives max(4, 4)
        // = 4; W = 9 with axis 0 gives max(1, 9) = 9.
        m.columnCount = std::max(axisColumn + 1, W - axisColumn);
        // The same rule for rows: H = 11 with axis row 11 gives max(12, 0) = 12.
        m.rowCount = std::max(axisRow + 1, H - axisRow);
        m.width = W;
        m.height = H;
        cosTable.resize(m.columnCount);
        sinTable.resize(m.columnCount);
        for (int k = 0; k < m.columnCount; ++k) {
            cosTable[k] = std::cos(k * m.azimuthStep);
            sinTable[k] = std::sin(k * m.azimuthStep);
        }
        m.cosTable = cosTable.data();
        m.sinTable = sinTable.data();
    }
};

TEST(FisheyeSampleMap, PortableAndVectorApplicationEqualTheKernel) {
    // Widths around the group of eight, axes on the edges, centres off the photo, black margins.
    Curve bulging(2.0);
    Ref<Bitmap24> photo = MakeNoise(120, 90, 31);
    const PixelRows source{photo->GetRows(), photo->Width(), photo->Height()};
    const PhotoBlock block = BlockOf(source);
    // A map is built only over a photo whose rows form one block, so the block must exist first.
    ASSERT_NE(block.base, nullptr);
    struct Case {
        int W, H, axisColumn, axisRow;
        double cx, cy, radius;
        bool curved;
    };
    for (const Case& c : {Case{7, 5, 3, 2, 60, 45, 40, false}, Case{8, 8, 4, 4, 60, 45, 70, true},
                          Case{9, 4, 0, 0, 60, 45, 40, false}, Case{17, 11, 17, 11, 0, 0, 80, true},
                          Case{33, 20, 16, 10, 119, 89, 60, false}, Case{40, 25, 5, 20, -10, 100, 90, true}}) {
        SCOPED_TRACE("width " + std::to_string(c.W) + ", axis " + std::to_string(c.axisColumn) + "," +
                     std::to_string(c.axisRow));
        ManualMapping mm(c.W, c.H, c.axisColumn, c.axisRow, c.cx, c.cy, c.radius, c.curved ? &bulging.curve : nullptr);
        Ref<Bitmap24> kernel = MakeBlank(c.W, c.H), portable = MakeBlank(c.W, c.H), vector = MakeBlank(c.W, c.H);
        // The reference picture comes straight from the kernel. Both map applications then cover
        // output rows 0 to H.
        ConvertFisheyeRows(mm.m, source, {kernel->GetRows(), c.W, c.H}, 0, mm.m.rowCount);
        FisheyeSampleMap map;
        // The map's portable and vector applications must each reproduce the kernel's pixels.
        ASSERT_TRUE(BuildFisheyeSampleMap(mm.m, block, map));
        ApplyFisheyeSampleMapScalar(map, block, {portable->GetRows(), c.W, c.H}, 0, c.H);
        ApplyFisheyeSampleMap(map, block, {vector->GetRows(), c.W, c.H}, 0, c.H);
        EXPECT_TRUE(SamePixels(*portable, *kernel));
        EXPECT_TRUE(SamePixels(*vector, *kernel));
    }
}

TEST(FisheyeSampleMap, OnlyEvenlySpacedUpwardRowsMakeABlock) {
    // Room for 10 rows of 12 pixels. A 12-pixel row needs 36 bytes, so each case differs only in
    // where its rows start.
    std::vector<std::uint8_t> memory(10 * 12 * 3);
    auto rowsAt = [&](std::initializer_list<int> starts) {
        std::vector<std::uint8_t*> rows;
        for (int s : starts) rows.push_back(memory.data() + s);
        return rows;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t*> rows;
        int width;
        bool block;
    };
    for (Case& c : std::vector<Case>{{"even", rowsAt({0, 36, 72}), 12, true},
                                     {"padded", rowsAt({0, 40, 80}), 12, true},
                                     {"uneven", rowsAt({0, 36, 80}), 12, false},
                                     {"downward", rowsAt({72, 36, 0}), 12, false},
                                     {"overlapping", rowsAt({0, 30, 60}), 12, false}}) {
        const PhotoBlock block = BlockOf({c.rows.data(), c.width, static_cast<int>(c.rows.size())});
        // A block needs a fixed step between rows that is at least 36 bytes, with addresses rising
        // as the row index rises. Steps of 36 and 40 qualify. Steps of 36 then 44, a step of −36,
        // and a step of 30 (rows overlapping) do not.
        EXPECT_EQ(block.base != nullptr, c.block) << c.name;
    }
}

}  // namespace
