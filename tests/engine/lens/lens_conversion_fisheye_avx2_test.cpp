// The AVX2 fisheye kernel against the scalar and the plain kernels: the same pixels on every
// geometry, no read outside a photo row and no write outside the picture.
#include "lens/lens_conversion.h"
#include "lens/lens_conversion_kernels.h"
#include "lens/lens_conversion_test_support.h"
#include "record/panorama_view.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace conversion_test;

namespace {

bool SkipWithoutAvx2() {
    if (FisheyeAvx2Available()) return false;
    std::printf("note: this processor has no AVX2, the vector fisheye kernel is not tested here\n");
    return true;
}

struct Geometry {
    std::string name;
    int photoWidth, photoHeight;
    int width, height;  // the panorama
    int centerX, centerY, radius;
    double rimAngle;
    double left, right, above, below, north;
    bool bulging;  // the non-linear curve in use
};

// Converts with each kernel (the fast and scalar ones on 1 and 3 threads) and holds every result to
// the plain kernel's. Returns false when the geometry is refused (by every kernel alike).
bool ExpectSamePixels(const Geometry& g, const Ref<Bitmap24>& photo) {
    Curve straight, bulging(2.0);
    FisheyeLensConversion lens = MakeFisheyeLens(g.bulging ? &bulging.curve : &straight.curve);
    lens.profile.curveInUse = g.bulging;
    lens.profile.dAngleAbove = g.rimAngle;
    lens.ptCenterX = g.centerX;
    lens.ptCenterY = g.centerY;
    lens.nRadiusOuter = g.radius;
    lens.dAngleLeft = g.left;
    lens.dAngleRight = g.right;
    lens.dAngleAbove = g.above;
    lens.dAngleBelow = g.below;
    lens.dAngleNorthDirection = g.north;
    Ref<Bitmap24> plain = MakeBlank(g.width, g.height);
    PanoramaView view;
    FisheyeLensConversion plainLens = lens;
    const ConversionStatus expected =
        ConvertFisheyeWithKernel(plainLens, photo.get(), plain.get(), view, 1, ConversionKernel::kReference);
    struct Run {
        ConversionKernel kernel;
        int threads;
        const char* name;
    };
    for (const Run& run : {Run{ConversionKernel::kFast, 1, "AVX2, 1 thread"},
                           Run{ConversionKernel::kFast, 3, "AVX2, 3 threads"},
                           Run{ConversionKernel::kScalar, 1, "scalar, 1 thread"},
                           Run{ConversionKernel::kScalar, 3, "scalar, 3 threads"}}) {
        Ref<Bitmap24> picture = MakeBlank(g.width, g.height);
        FisheyeLensConversion l = lens;
        const ConversionStatus status =
            ConvertFisheyeWithKernel(l, photo.get(), picture.get(), view, run.threads, run.kernel);
        EXPECT_EQ(status, expected) << g.name << ", " << run.name;
        if (status == ConversionStatus::kOk && expected == ConversionStatus::kOk) {
            EXPECT_TRUE(SamePixels(*picture, *plain)) << g.name << ", " << run.name;
        }
    }
    return expected == ConversionStatus::kOk;
}

TEST(FisheyeAvx2Kernel, NamedGeometriesGiveThePlainKernelsPixels) {
    if (SkipWithoutAvx2()) GTEST_SKIP() << "no AVX2";
    const double h = kHalfPi;
    const std::vector<Geometry> cases = {
        {"180 degrees filling the photo", 200, 200, 200, 200, 100, 100, 100, h, h, kTwoPi - h, h, -h, 0, false},
        {"non-linear curve", 200, 200, 161, 157, 100, 100, 100, h, h, kTwoPi - h, h, -h, 0.7, true},
        {"odd sizes", 201, 199, 193, 187, 100, 99, 97, 1.7, h, kTwoPi - h, h, -h, 2.0, false},
        {"circle cut by every edge", 120, 90, 203, 181, 60, 45, 110, h, h, kTwoPi - h, h, -h, 0, false},
        {"centre near the right edge", 150, 150, 99, 101, 146, 75, 70, h, h, kTwoPi - h, h, -h, 0, true},
        {"1 pixel wide photo", 1, 50, 40, 40, 0, 25, 30, h, h, kTwoPi - h, h, -h, 0, false},
        {"2 pixels wide photo", 2, 50, 40, 40, 1, 25, 30, h, h, kTwoPi - h, h, -h, 0, false},
        {"3 pixels wide photo", 3, 50, 40, 40, 1, 25, 30, h, h, kTwoPi - h, h, -h, 0, false},
        {"2 rows high photo", 60, 2, 41, 39, 30, 1, 40, h, h, kTwoPi - h, h, -h, 0, false},
        {"4 × 4 photo", 4, 4, 23, 19, 2, 2, 2, h, h, kTwoPi - h, h, -h, 0, true},
        {"1 pixel wide panorama", 100, 100, 1, 37, 50, 50, 50, h, h, kTwoPi - h, h, -h, 0, false},
        {"2 pixels wide panorama", 100, 100, 2, 37, 50, 50, 50, h, h, kTwoPi - h, h, -h, 0, false},
        {"3 pixels wide panorama", 100, 100, 3, 37, 50, 50, 50, h, h, kTwoPi - h, h, -h, 0, false},
        {"5 pixels wide, 1 high panorama", 100, 100, 5, 1, 50, 50, 50, h, h, kTwoPi - h, h, -h, 0, false},
        // Few columns right of the axis: most groups have only their left side on the picture.
        {"axis near the right edge", 100, 100, 77, 33, 50, 50, 50, h, 2.9, kTwoPi - 0.2, h, -h, 0, false},
        {"axis near the left edge", 100, 100, 77, 33, 50, 50, 50, h, 0.2, kTwoPi - 2.9, h, -h, 0, false},
        // A small upper limit puts the axis row on the top edge: only the lower mirrored rows exist.
        {"axis row on the top edge", 100, 100, 64, 48, 50, 50, 50, h, h, kTwoPi - h, 0.01, -1.5, 0, false},
        {"axis row near the bottom", 100, 100, 64, 48, 50, 50, 50, h, h, kTwoPi - h, 1.5, -0.05, 0, true},
        {"wide lens", 180, 160, 150, 150, 90, 80, 85, 2.2, 2.4, kTwoPi - 2.4, 1.5, -1.5, 1.0, true},
    };
    Ref<Bitmap24> photo;
    for (const Geometry& g : cases) {
        photo = MakeNoise(g.photoWidth, g.photoHeight, 31);
        EXPECT_TRUE(ExpectSamePixels(g, photo)) << g.name << " was refused";
    }
}

TEST(FisheyeAvx2Kernel, RandomGeometriesGiveThePlainKernelsPixels) {
    if (SkipWithoutAvx2()) GTEST_SKIP() << "no AVX2";
    int converted = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        auto size = [&](int most) { return 1 + static_cast<int>(unit(rng) * unit(rng) * most); };
        Geometry g;
        g.name = "seed " + std::to_string(seed);
        g.photoWidth = size(260);
        g.photoHeight = size(220);
        g.width = size(180);
        g.height = size(150);
        g.centerX = static_cast<int>(unit(rng) * (g.photoWidth + 40)) - 20;
        g.centerY = static_cast<int>(unit(rng) * (g.photoHeight + 40)) - 20;
        g.radius = 1 + static_cast<int>(unit(rng) * 1.3 * std::max(g.photoWidth, g.photoHeight));
        g.rimAngle = 0.4 + unit(rng) * 1.8;
        g.left = 0.05 + unit(rng) * 3.0;
        g.right = kTwoPi - 0.05 - unit(rng) * 3.0;
        g.above = 0.01 + unit(rng) * 1.5;
        g.below = -0.01 - unit(rng) * 1.5;
        g.north = unit(rng) * kTwoPi;
        g.bulging = unit(rng) < 0.5;
        Ref<Bitmap24> photo = MakeNoise(g.photoWidth, g.photoHeight, seed);
        converted += ExpectSamePixels(g, photo);
    }
    EXPECT_GT(converted, 40);  // most random circles reach their photo
}

// A photo in one block of rows with no gap between them (as a picture whose lines need no padding),
// fenced by pages that may not be read, right after its last byte or right before its first: a read
// past the last row in memory or before the first one stops the test. Row 0 is first in memory, or
// last.
class FencedPhoto {
public:
    FencedPhoto(int width, int height, bool bottomUp, bool fenceAfter) : width_(width), height_(height) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t line = static_cast<std::size_t>(width) * 3, bytes = line * height;
        span_ = ((bytes + page - 1) / page) * page + 2 * page;
        block_ = static_cast<std::uint8_t*>(mmap(nullptr, span_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        std::uint8_t* first = fenceAfter ? block_ + span_ - page - bytes : block_ + page;
        mprotect(block_ + page, span_ - 2 * page, PROT_READ | PROT_WRITE);
        for (std::size_t i = 0; i < bytes; ++i) first[i] = static_cast<std::uint8_t>(i * 37 + i / line * 11);
        for (int y = 0; y < height; ++y) rows_.push_back(first + line * (bottomUp ? y : height - 1 - y));
    }
    ~FencedPhoto() { munmap(block_, span_); }
    FencedPhoto(const FencedPhoto&) = delete;
    FencedPhoto& operator=(const FencedPhoto&) = delete;
    PixelRows Rows() { return {rows_.data(), width_, height_}; }

private:
    int width_, height_;
    std::size_t span_ = 0;
    std::uint8_t* block_ = nullptr;
    std::vector<std::uint8_t*> rows_;
};

// A 180° mapping whose circle fills a photo of the given size, for a W × H panorama.
struct Mapping {
    FisheyeMapping m;
    std::vector<double> cosTable, sinTable;
    Mapping(int photoWidth, int photoHeight, int W, int H) {
        m.centerX = (photoWidth - 1) / 2.0;
        m.centerY = (photoHeight - 1) / 2.0;
        m.radius = std::max(photoWidth, photoHeight) / 2.0 + 0.7;
        m.rimAngle = kHalfPi;
        m.axisColumn = W / 2;
        m.axisRow = H / 2;
        m.azimuthStep = -kHalfPi * 2 / W;
        m.elevationStep = kHalfPi * 2 / H;
        m.columnCount = std::max(m.axisColumn + 1, W - m.axisColumn);
        m.rowCount = std::max(m.axisRow + 1, H - m.axisRow);
        m.width = W;
        m.height = H;
        for (int k = 0; k < m.columnCount; ++k) {
            cosTable.push_back(std::cos(k * m.azimuthStep));
            sinTable.push_back(std::sin(k * m.azimuthStep));
        }
        m.cosTable = cosTable.data();
        m.sinTable = sinTable.data();
    }
};

std::vector<std::uint8_t*> RowTable(std::vector<std::vector<std::uint8_t>>& lines) {
    std::vector<std::uint8_t*> rows;
    for (auto& line : lines) rows.push_back(line.data());
    return rows;
}

TEST(FisheyeAvx2Kernel, ReadsStayInsideThePhoto) {
    if (SkipWithoutAvx2()) GTEST_SKIP() << "no AVX2";
    // The circle fills the photo, so the first and the last pixel pairs of every line are sampled.
    for (bool fenceAfter : {true, false})
        for (bool bottomUp : {true, false})
        for (int photoWidth : {2, 3, 4, 5, 8, 31}) {
            const int photoHeight = 2 + photoWidth % 5;
            FencedPhoto photo(photoWidth, photoHeight, bottomUp, fenceAfter);
            const Mapping mapping(photoWidth, photoHeight, 29, 21);
            std::vector<std::vector<std::uint8_t>> fast(21, std::vector<std::uint8_t>(29 * 3, 1)), scalar = fast;
            std::vector<std::uint8_t*> fastRows = RowTable(fast), scalarRows = RowTable(scalar);
            ConvertFisheyeRowsAvx2(mapping.m, photo.Rows(), {fastRows.data(), 29, 21}, 0, mapping.m.rowCount);
            ConvertFisheyeRows(mapping.m, photo.Rows(), {scalarRows.data(), 29, 21}, 0, mapping.m.rowCount);
            EXPECT_EQ(fast, scalar) << photoWidth << " × " << photoHeight << (bottomUp ? ", bottom up" : ", top down")
                                    << (fenceAfter ? ", fenced after" : ", fenced before");
        }
}

TEST(FisheyeAvx2Kernel, TheGuardKeepsAShortAngleSeriesExact) {
    if (SkipWithoutAvx2()) GTEST_SKIP() << "no AVX2";
    // The equidistant angle comes from a series whose error bound sets the guard. Cut short, the
    // series moves many points across a 1/256 pixel step: unguarded, pixels change; guarded, the
    // points within the bound take the exact angle and every pixel stays the scalar kernel's.
    Ref<Bitmap24> photo = MakeNoise(301, 257, 51);
    const PixelRows source{photo->GetRows(), 301, 257};
    const Mapping mapping(301, 257, 203, 151);
    std::vector<std::vector<std::uint8_t>> scalar(151, std::vector<std::uint8_t>(203 * 3, 1));
    std::vector<std::uint8_t*> scalarRows = RowTable(scalar);
    ConvertFisheyeRows(mapping.m, source, {scalarRows.data(), 203, 151}, 0, mapping.m.rowCount);
    struct Case {
        int terms;
        bool guarded;
        bool same;
    };
    for (const Case& c : {Case{2, true, true}, Case{4, true, true}, Case{7, true, true}, Case{16, true, true},
                          Case{2, false, false}, Case{4, false, false}}) {
        std::vector<std::vector<std::uint8_t>> fast(151, std::vector<std::uint8_t>(203 * 3, 1));
        std::vector<std::uint8_t*> fastRows = RowTable(fast);
        ConvertFisheyeRowsAvx2(mapping.m, source, {fastRows.data(), 203, 151}, 0, mapping.m.rowCount,
                               FisheyeAngleSeries{c.terms, c.guarded});
        EXPECT_EQ(fast == scalar, c.same) << c.terms << " terms, " << (c.guarded ? "guarded" : "unguarded");
    }
}

TEST(FisheyeAvx2Kernel, WritesOnlyThePictureWhateverTheAxis) {
    if (SkipWithoutAvx2()) GTEST_SKIP() << "no AVX2";
    // Guard bytes around every row and a spare row above the top one (its pointer in the row table
    // too); the axis on each edge and corner. Every pixel is written, nothing else.
    Ref<Bitmap24> photo = MakeNoise(120, 120, 41);
    const PixelRows source{photo->GetRows(), 120, 120};
    const int W = 37, H = 23;
    struct Case {
        const char* name;
        int axisColumn, axisRow;
    };
    for (const Case& c : {Case{"top edge", 17, H}, Case{"right edge", W, 9}, Case{"top right corner", W, H},
                          Case{"bottom left corner", 0, 0}, Case{"middle", 18, 11}, Case{"left edge", 0, 12}}) {
        Mapping mapping(120, 120, W, H);
        mapping.m.axisColumn = c.axisColumn;
        mapping.m.axisRow = c.axisRow;
        mapping.m.columnCount = std::max(c.axisColumn + 1, W - c.axisColumn);
        mapping.m.rowCount = std::max(c.axisRow + 1, H - c.axisRow);
        mapping.cosTable.clear();
        mapping.sinTable.clear();
        for (int k = 0; k < mapping.m.columnCount; ++k) {
            mapping.cosTable.push_back(std::cos(k * mapping.m.azimuthStep));
            mapping.sinTable.push_back(std::sin(k * mapping.m.azimuthStep));
        }
        mapping.m.cosTable = mapping.cosTable.data();
        mapping.m.sinTable = mapping.sinTable.data();
        constexpr std::uint8_t kMarker = 0xA5;
        std::vector<std::vector<std::uint8_t>> fast(H + 1, std::vector<std::uint8_t>((W + 8) * 3, kMarker));
        for (int y = 0; y < H; ++y) std::fill(fast[y].begin() + 12, fast[y].begin() + 12 + W * 3, std::uint8_t{1});
        std::vector<std::vector<std::uint8_t>> scalar = fast;
        std::vector<std::uint8_t*> fastRows, scalarRows;
        for (int y = 0; y <= H; ++y) {
            fastRows.push_back(fast[y].data() + 12);
            scalarRows.push_back(scalar[y].data() + 12);
        }
        ConvertFisheyeRowsAvx2(mapping.m, source, {fastRows.data(), W, H}, 0, mapping.m.rowCount);
        ConvertFisheyeRows(mapping.m, source, {scalarRows.data(), W, H}, 0, mapping.m.rowCount);
        EXPECT_EQ(fast, scalar) << c.name;
        int touchedGuards = 0, untouched = 0;
        for (int y = 0; y <= H; ++y)
            for (int i = 0; i < (W + 8) * 3; ++i) {
                const bool guard = y == H || i < 12 || i >= 12 + W * 3;
                if (guard) touchedGuards += fast[y][i] != kMarker;
                else if (i % 3 == 0) untouched += fast[y][i] == 1 && fast[y][i + 1] == 1;
            }
        EXPECT_EQ(touchedGuards, 0) << c.name;
        EXPECT_EQ(untouched, 0) << c.name;
    }
}

}  // namespace
