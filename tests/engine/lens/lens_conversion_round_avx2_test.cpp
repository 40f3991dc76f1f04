// The round lens's AVX2 rows against the scalar rows and the plain kernel, pixel for pixel.
#include "lens/lens_conversion.h"
#include "lens/lens_conversion_kernels.h"
#include "lens/lens_conversion_test_support.h"
#include "record/panorama_view.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace conversion_test;

namespace {

#define REQUIRE_AVX2()                                                                                  \
    do {                                                                                                \
        if (!RoundRowsAvx2Available()) GTEST_SKIP() << "the processor lacks AVX2: nothing to compare"; \
    } while (false)

// How the photo's rows lie in memory. Every layout but the scattered one ends exactly before a page
// that may not be read, so a read past the last pixel of the highest row stops the test.
enum class Layout {
    kBottomUp,   // rows abut, row 0 lowest
    kTopDown,    // rows abut, row 0 highest (a negative step)
    kPadded,     // rows padded to four bytes, as pictures keep them
    kScattered,  // every row on its own: no common step
};

class FencedPhoto {
public:
    FencedPhoto(int width, int height, Layout layout, std::uint32_t seed) : width_(width), height_(height) {
        const std::size_t line = static_cast<std::size_t>(width) * 3;
        const std::size_t step = layout == Layout::kPadded ? (line + 3) & ~std::size_t{3} : line;
        std::mt19937 rng(seed);
        if (layout == Layout::kScattered) {
            for (int y = 0; y < height; ++y) scattered_.emplace_back(line + static_cast<std::size_t>(y % 3) * 5);
            for (auto& r : scattered_) rows_.push_back(r.data());
        } else {
            const std::size_t bytes = step * static_cast<std::size_t>(height - 1) + line;
            const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
            mappedSize_ = (bytes + page - 1) / page * page + page;
            void* m = mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (m == MAP_FAILED) return;
            mapped_ = static_cast<std::uint8_t*>(m);
            std::uint8_t* fence = mapped_ + mappedSize_ - page;
            mprotect(fence, page, PROT_NONE);
            std::uint8_t* start = fence - bytes;
            for (int y = 0; y < height; ++y) {
                const int slot = layout == Layout::kTopDown ? height - 1 - y : y;
                rows_.push_back(start + step * static_cast<std::size_t>(slot));
            }
        }
        for (std::uint8_t* r : rows_)
            for (std::size_t i = 0; i < line; ++i) r[i] = static_cast<std::uint8_t>(rng());
    }
    ~FencedPhoto() {
        if (mapped_ != nullptr) munmap(mapped_, mappedSize_);
    }
    FencedPhoto(const FencedPhoto&) = delete;
    FencedPhoto& operator=(const FencedPhoto&) = delete;
    bool Ready() const { return static_cast<int>(rows_.size()) == height_; }
    PixelRows Rows() const { return {rows_.data(), width_, height_}; }

private:
    int width_, height_;
    std::vector<std::uint8_t*> rows_;
    std::vector<std::vector<std::uint8_t>> scattered_;
    std::uint8_t* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
};

// An output picture whose rows sit inside larger lines of marker bytes: a kernel must write every
// pixel of the rows it is given and nothing else.
class GuardedOutput {
public:
    static constexpr int kGuard = 27;  // more than one group of eight pixels
    GuardedOutput(int width, int height) : width_(width) {
        lines_.assign(static_cast<std::size_t>(height), std::vector<std::uint8_t>(width * 3 + 2 * kGuard, 0xA5));
        for (auto& line : lines_) rows_.push_back(line.data() + kGuard);
    }
    PixelRows Rows() { return {rows_.data(), width_, static_cast<int>(rows_.size())}; }
    const std::vector<std::vector<std::uint8_t>>& Lines() const { return lines_; }
    bool GuardsIntact() const {
        for (const auto& line : lines_)
            for (std::size_t i = 0; i < line.size(); ++i)
                if ((i < kGuard || i >= line.size() - kGuard) && line[i] != 0xA5) return false;
        return true;
    }

private:
    int width_;
    std::vector<std::vector<std::uint8_t>> lines_;
    std::vector<std::uint8_t*> rows_;
};

// Where the ring lies against the photo.
enum class Ring {
    kInside,       // centre on the photo, radii up to its size
    kCut,          // centre near or beyond an edge: the ring leaves the photo
    kLastColumn,   // circles through the last column and row exactly
    kLarge,        // radii around 2^13 pixels: some rows' products leave 32 bits
    kFarCentre,    // a centre whose fixed-point position does not fit 32 bits
};

struct Geometry {
    RoundMapping mapping;
    std::vector<int> radius;
};

Geometry MakeGeometry(Ring ring, int photoWidth, int photoHeight, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    auto pick = [&](int low, int high) { return low + static_cast<int>(unit(rng) * (high - low + 1)); };
    Geometry g;
    RoundMapping& m = g.mapping;
    // Odd widths leave every row a tail; up to three tiles of columns and rows.
    m.width = 2 * pick(0, 85) + 1;
    m.height = pick(1, 40);
    g.radius.resize(static_cast<std::size_t>(m.height));
    const int side = std::max(photoWidth, photoHeight);
    int inner = 0, outer = 0;
    m.firstAngle = unit(rng) * kTwoPi;
    m.angleStep = (unit(rng) < 0.5 ? 1 : -1) * kTwoPi / m.width * (0.3 + unit(rng));
    switch (ring) {
        case Ring::kInside:
            m.centerX = pick(0, photoWidth - 1);
            m.centerY = pick(0, photoHeight - 1);
            inner = pick(-2, side / 3);
            outer = inner + pick(0, side);
            break;
        case Ring::kCut:
            m.centerX = pick(-side, photoWidth + side);
            m.centerY = pick(-side, photoHeight + side);
            inner = pick(0, side);
            outer = inner + pick(1, 2 * side);
            break;
        case Ring::kLastColumn: {
            // Angle 0 and π/2 put whole pixels on x = centre + r and y = centre + r.
            m.centerX = pick(0, 3);
            m.centerY = pick(0, 3);
            inner = outer = std::max(photoWidth - 1 - m.centerX, photoHeight - 1 - m.centerY);
            m.firstAngle = unit(rng) < 0.5 ? 0.0 : -kTwoPi / 4 * pick(0, 3);
            m.angleStep = kTwoPi / 4 / pick(1, 16);
            break;
        }
        case Ring::kLarge: {
            // The ring's near side crosses the photo: angles around π, radii from 2^13 − 40 to 2^13 + 40.
            inner = 8192 - pick(0, 40);
            outer = 8192 + pick(0, 40);
            m.centerX = photoWidth / 2 + 8192;
            m.centerY = photoHeight / 2;
            const double spread = 1.5 * side / 8192.0;
            m.firstAngle = kTwoPi / 2 - spread / 2 + (unit(rng) - 0.5) * spread;
            m.angleStep = spread / m.width;
            break;
        }
        case Ring::kFarCentre: {
            // 2^24 pixels away: in 32 bits the fixed-point centre would wrap around onto the photo,
            // while the ring lies far outside it and every kernel must write black.
            const int far = 1 << 24;
            m.centerX = pick(0, photoWidth - 1) + (unit(rng) < 0.5 ? far : -far);
            m.centerY = pick(0, photoHeight - 1) + (unit(rng) < 0.5 ? far : 0);
            inner = pick(0, side / 2);
            outer = inner + pick(0, side);
            break;
        }
    }
    for (int r = 0; r < m.height; ++r)
        g.radius[r] =
            m.height == 1 ? inner : inner + static_cast<int>(std::lround(double(outer - inner) * r / (m.height - 1)));
    if (ring == Ring::kCut && unit(rng) < 0.3)  // an uneven curve, once in a while below zero
        for (int& r : g.radius) r += pick(-side / 2, side / 2);
    m.radius = g.radius.data();
    m.reverse = false;
    return g;
}

struct Case {
    const char* name;
    int photoWidth, photoHeight;
    Layout layout;
    Ring ring;
    int seeds;
};

std::string Describe(const Case& c, int seed, SampleMode mode, bool reverse) {
    return std::string(c.name) + ", seed " + std::to_string(seed) + ", mode " + std::to_string(mode) +
           (reverse ? ", mirrored" : "");
}

TEST(RoundRowsAvx2, EqualsTheScalarAndThePlainKernel) {
    REQUIRE_AVX2();
    const Case cases[] = {
        {"ring on a bottom-up photo", 97, 61, Layout::kBottomUp, Ring::kInside, 12},
        {"ring on a top-down photo", 64, 45, Layout::kTopDown, Ring::kInside, 8},
        {"ring on a padded photo", 53, 40, Layout::kPadded, Ring::kInside, 8},
        {"ring on scattered rows", 41, 37, Layout::kScattered, Ring::kInside, 4},
        {"ring cut by the edges", 83, 59, Layout::kBottomUp, Ring::kCut, 20},
        {"ring cut by the edges, top-down", 31, 70, Layout::kTopDown, Ring::kCut, 10},
        {"ring cut by the edges, padded", 50, 29, Layout::kPadded, Ring::kCut, 10},
        {"circle through the last column", 35, 23, Layout::kBottomUp, Ring::kLastColumn, 12},
        {"circle through the last column, padded", 18, 33, Layout::kPadded, Ring::kLastColumn, 12},
        {"circle through the last column, top-down", 26, 26, Layout::kTopDown, Ring::kLastColumn, 12},
        {"radii around 2^13", 120, 90, Layout::kBottomUp, Ring::kLarge, 10},
        {"radii around 2^13, top-down", 77, 101, Layout::kTopDown, Ring::kLarge, 6},
        {"centre 2^24 pixels away", 60, 40, Layout::kBottomUp, Ring::kFarCentre, 6},
        {"one pixel", 1, 1, Layout::kBottomUp, Ring::kCut, 6},
        {"one column", 1, 3, Layout::kBottomUp, Ring::kCut, 6},
        {"one row", 3, 1, Layout::kTopDown, Ring::kCut, 6},
        {"two by two", 2, 2, Layout::kBottomUp, Ring::kCut, 8},
        {"two by two, through the last column", 2, 2, Layout::kBottomUp, Ring::kLastColumn, 8},
        {"three by two", 3, 2, Layout::kPadded, Ring::kInside, 8},
        {"three by three", 3, 3, Layout::kTopDown, Ring::kLastColumn, 8},
    };
    for (const Case& c : cases) {
        FencedPhoto photo(c.photoWidth, c.photoHeight, c.layout, 77u + c.photoWidth);
        ASSERT_TRUE(photo.Ready()) << c.name;
        for (int seed = 0; seed < c.seeds; ++seed) {
            std::mt19937 rng(static_cast<std::uint32_t>(seed * 7919 + c.photoHeight));
            Geometry g = MakeGeometry(c.ring, c.photoWidth, c.photoHeight, rng);
            RoundMapping& m = g.mapping;
            std::vector<int> sines(m.width), cosines(m.width);
            BuildRoundColumnTables(m, sines.data(), cosines.data());
            for (SampleMode mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear})
                for (bool reverse : {false, true}) {
                    m.reverse = reverse;
                    const std::string what = Describe(c, seed, mode, reverse);
                    GuardedOutput plain(m.width, m.height), scalar(m.width, m.height), vector(m.width, m.height),
                        strips(m.width, m.height);
                    ConvertRoundReference(m, photo.Rows(), plain.Rows(), mode);
                    const int* s = sines.data();
                    const int* co = cosines.data();
                    ConvertRoundRows(m, s, co, photo.Rows(), scalar.Rows(), mode, 0, m.height);
                    ConvertRoundRowsAvx2(m, s, co, photo.Rows(), vector.Rows(), mode, 0, m.height);
                    const int split = m.height / 2;
                    ConvertRoundRowsAvx2(m, s, co, photo.Rows(), strips.Rows(), mode, split, m.height);
                    ConvertRoundRowsAvx2(m, s, co, photo.Rows(), strips.Rows(), mode, 0, split);
                    ASSERT_TRUE(scalar.Lines() == plain.Lines()) << what << ": scalar against plain";
                    ASSERT_TRUE(vector.Lines() == scalar.Lines()) << what << ": AVX2 against scalar";
                    ASSERT_TRUE(strips.Lines() == scalar.Lines()) << what << ": AVX2 in two strips";
                    ASSERT_TRUE(vector.GuardsIntact()) << what;
                }
        }
    }
}

TEST(RoundRowsAvx2, LargeRadiiSampleThePhotoLikeTheScalarKernel) {
    // Rows past 2^13 pixels of radius cannot use 32-bit products. The geometry above could pass by
    // turning every such row black in all kernels; here the ring's near side crosses a photo of one
    // colour, so every kernel must find that colour on every row.
    REQUIRE_AVX2();
    Ref<Bitmap24> photo = MakePicture(64, 64, [](int, int) { return Bgr{10, 200, 90}; });
    const PixelRows source{photo->GetRows(), 64, 64};
    for (int radius : {8191, 8192, 8193, 100000, 1 << 20}) {
        std::vector<int> radii(5, radius);
        RoundMapping m;
        m.centerX = 32 + radius;
        m.centerY = 32;
        m.firstAngle = kTwoPi / 2 - 8.0 / radius;
        m.angleStep = 1.0 / radius;
        m.width = 17;
        m.height = 5;
        m.radius = radii.data();
        std::vector<int> sines(m.width), cosines(m.width);
        BuildRoundColumnTables(m, sines.data(), cosines.data());
        for (SampleMode mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
            GuardedOutput scalar(m.width, m.height), vector(m.width, m.height);
            ConvertRoundRows(m, sines.data(), cosines.data(), source, scalar.Rows(), mode, 0, m.height);
            ConvertRoundRowsAvx2(m, sines.data(), cosines.data(), source, vector.Rows(), mode, 0, m.height);
            int coloured = 0;
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < m.width; ++x) coloured += vector.Rows().rows[y][x * 3 + 1] == 200;
            EXPECT_EQ(coloured, m.width * m.height) << "radius " << radius << ", mode " << mode;
            EXPECT_TRUE(vector.Lines() == scalar.Lines()) << "radius " << radius << ", mode " << mode;
        }
    }
}

TEST(RoundRowsAvx2, WholeConversionsAgreeForEveryKernelChoice) {
    REQUIRE_AVX2();
    Curve straight, bulging(2.0);
    Ref<Bitmap24> photo = MakeNoise(231, 167, 5);
    std::mt19937 rng(4321);
    std::uniform_real_distribution<double> unit(0, 1);
    int converted = 0;
    for (int trial = 0; trial < 16; ++trial) {
        RoundLensConversion lens = MakeRoundLens(trial % 2 ? &bulging.curve : &straight.curve);
        lens.ptCenterX = static_cast<int>(unit(rng) * 300) - 35;
        lens.ptCenterY = static_cast<int>(unit(rng) * 230) - 30;
        lens.nRadiusInner = static_cast<int>(unit(rng) * 50);
        lens.nRadiusOuter = lens.nRadiusInner + 1 + static_cast<int>(unit(rng) * 180);
        lens.dAngleNorthDirection = unit(rng) * kTwoPi;
        lens.profile.bMirror = unit(rng) < 0.5;
        lens.bReverseVertical = unit(rng) < 0.5;
        const int W = 41 + 2 * trial * 7, H = 9 + trial;
        for (SampleMode mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
            Ref<Bitmap24> out[3] = {MakeBlank(W, H), MakeBlank(W, H), MakeBlank(W, H)};
            const ConversionKernel kernels[3] = {ConversionKernel::kFast, ConversionKernel::kScalar,
                                                 ConversionKernel::kReference};
            ConversionStatus status[3];
            for (int k = 0; k < 3; ++k) {
                RoundLensConversion copy = lens;
                PanoramaView view;
                status[k] = ConvertRoundWithKernel(copy, photo.get(), out[k].get(), view, mode, 2, kernels[k]);
            }
            ASSERT_EQ(status[0], status[2]);
            ASSERT_EQ(status[1], status[2]);
            if (status[0] != ConversionStatus::kOk) continue;
            ++converted;
            EXPECT_TRUE(SamePixels(*out[0], *out[2])) << "fast, trial " << trial << ", mode " << mode;
            EXPECT_TRUE(SamePixels(*out[1], *out[2])) << "scalar, trial " << trial << ", mode " << mode;
        }
    }
    EXPECT_GT(converted, 24);  // most random rings reach the photo
}

}  // namespace
