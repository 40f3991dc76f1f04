// Finding the lens circle from the photograph alone: on photographs of the test scene whose circles
// are known exactly (centred, off-centre, cut by the photograph's edges, dark), on the shipped
// samples, and on photographs where there is no circle to find.
#include "lens_circle_detect.h"
#include "lens_settings.h"
#include "lens_shots.h"
#include "picture/bitmap.h"
#include "shot_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>
#include <string>

namespace {

using corvato::CircleDetection;
using corvato::DetectLensCircle;

// Multiplies every byte by factor and rounds to the nearest integer. The cases pass only 0.12 and
// 0.15, so each result stays within a byte.
void Darken(Bitmap24& photo, double factor) {
    for (int y = 0; y < photo.Height(); ++y) {
        std::uint8_t* row = photo.GetRows()[y];
        for (int x = 0; x < photo.Width() * 3; ++x) row[x] = static_cast<std::uint8_t>(std::lround(row[x] * factor));
    }
}

// What real lenses do to the rim: light falls off towards it (vignetting), the rim is soft (a box
// blur of `blur` pixels on each side, twice) and the sensor adds noise.
void Roughen(Bitmap24& photo, double centerX, double centerY, double radius, int blur) {
    // The vignetting keeps 1 − 0.55·q² of each channel, where q is the distance from the centre
    // over the radius. On the rim (q = 1) that leaves 0.45, and from about q = 1.35 outwards the
    // keep is clamped to 0, so the surround goes fully black.
    const int w = photo.Width(), h = photo.Height();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = photo.GetRows()[y];
        for (int x = 0; x < w; ++x) {
            const double q = std::hypot(x - centerX, y - centerY) / radius;
            const double keep = std::max(0.0, 1 - 0.55 * q * q);
            for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<std::uint8_t>(row[3 * x + c] * keep);
        }
    }
    // Each pass first snapshots the photo into copy and reads only from it. Every average
    // therefore uses the previous pass's values, not pixels this pass has already overwritten.
    std::vector<int> copy(static_cast<std::size_t>(w) * h * 3);
    // Even passes run along rows and odd passes along columns, so the four passes are two
    // separable box blurs, each with a window of 2·blur + 1 pixels.
    for (int pass = 0; pass < 4; ++pass) {  // horizontal, vertical, horizontal, vertical
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x) copy[static_cast<std::size_t>(y) * w * 3 + x] = photo.GetRows()[y][x];
        const bool across = pass % 2 == 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0, n = 0;
                    for (int k = -blur; k <= blur; ++k) {
                        const int sx = across ? x + k : x, sy = across ? y : y + k;
                        // Taps outside the photograph are skipped and n counts only the taps that
                        // were added. Edges therefore average fewer pixels instead of pulling in
                        // black: with blur 3, a corner pixel averages 4 taps in each direction,
                        // not 7.
                        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                        sum += copy[(static_cast<std::size_t>(sy) * w + sx) * 3 + c], ++n;
                    }
                    photo.GetRows()[y][3 * x + c] = static_cast<std::uint8_t>(sum / n);
                }
    }
    // The fixed seed makes the noise identical on every run, so a failure can be reproduced.
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x) {
            // One linear congruential step in 32-bit unsigned arithmetic, which wraps instead of
            // overflowing.
            seed = seed * 1664525u + 1013904223u;
            // seed >> 29 keeps the top three bits, 0 to 7, so each byte moves by −3 to +4. The
            // clamp keeps 0 and 255 from wrapping.
            const int noisy = photo.GetRows()[y][x] + static_cast<int>(seed >> 29) - 3;
            photo.GetRows()[y][x] = static_cast<std::uint8_t>(std::clamp(noisy, 0, 255));
        }
}

// The circle a detection must match; an inner radius of 0 means no inner circle is checked.
struct Known {
    double centerX, centerY, outer, inner;
};

// Prints the errors even when the test passes, so accuracy can be followed over time. It then
// allows 2 px on each centre coordinate and 1 % on each radius; an outer radius of 800 may be off
// by 8 px. The first ASSERT leaves only this helper, with the detector's stated problem in the
// message.
void ExpectFound(const CircleDetection& got, const Known& want, const std::string& name) {
    ASSERT_TRUE(got.found) << name << ": " << got.problem;
    std::printf("%s: centre off by (%.2f, %.2f) px, outer radius by %.2f px%s\n", name.c_str(),
                got.centerX - want.centerX, got.centerY - want.centerY, got.outerRadius - want.outer,
                want.inner > 0 ? (", inner by " + std::to_string(got.innerRadius - want.inner) + " px").c_str() : "");
    EXPECT_NEAR(got.centerX, want.centerX, 2.0) << name;
    EXPECT_NEAR(got.centerY, want.centerY, 2.0) << name;
    EXPECT_NEAR(got.outerRadius, want.outer, 0.01 * want.outer) << name;
    if (want.inner > 0) {
        ASSERT_TRUE(got.innerFound) << name;
        EXPECT_NEAR(got.innerRadius, want.inner, 0.01 * want.inner) << name;
    }
}

struct FisheyeCase {
    const char* name;
    int width, height;
    double radiusFraction;
    // Applied to the shot's lens before rendering, so the photograph and the expected centre
    // describe the same circle.
    int shiftX, shiftY;  // the circle moved off the photograph's centre
    double darken;       // 1: as rendered
    // Defaults to false, so the earlier cases need not list it.
    bool rough = false;  // vignetting, a soft rim and noise
};

TEST(LensCircleDetection, FindsTheImageCircleOfSceneFisheyes) {
    // The cases whose radiusFraction is above 1 are the ones named as cut by the edges.
    const FisheyeCase cases[] = {
        {"centred", 1200, 900, 0.95, 0, 0, 1},
        {"off-centre", 1200, 900, 0.7, 160, -90, 1},
        {"cut top and bottom", 1200, 800, 1.25, 0, 0, 1},
        {"cut on one side, off-centre", 1000, 800, 1.0, 150, 40, 1},
        {"dark scene", 1200, 900, 0.9, -60, 30, 0.12},
        {"large photograph", 2400, 1600, 0.93, 210, -120, 1},
        {"soft rim, vignetting and noise", 1200, 900, 0.9, 40, 20, 1, true},
        {"soft rim, cut by the edges", 1200, 800, 1.2, 0, 0, 1, true},
    };
    for (const FisheyeCase& c : cases) {
        auto shot = MakeFisheyeShot(c.width, c.height, CurveShape::kBulging, 1.65, c.radiusFraction);
        ASSERT_TRUE(shot) << c.name;
        shot->lens.ptCenterX += c.shiftX;
        shot->lens.ptCenterY += c.shiftY;
        RenderOptions options;
        options.supersample = 2;
        // Supersampling at 2 renders the rim smoother than one sample per pixel would.
        Ref<Bitmap24> photo = RenderFisheyePhoto(shot->lens, c.width, c.height, options);
        ASSERT_TRUE(photo) << c.name;
        if (c.darken != 1) Darken(*photo, c.darken);
        // The vignetting is centred on the shifted circle and scaled by its outer radius. A blur
        // of 3 gives a 7-pixel window per pass.
        if (c.rough) Roughen(*photo, shot->lens.ptCenterX, shot->lens.ptCenterY, shot->lens.nRadiusOuter, 3);
        const CircleDetection got = DetectLensCircle(*photo, LensKind::Fisheye);
        ExpectFound(got, {double(shot->lens.ptCenterX), double(shot->lens.ptCenterY), double(shot->lens.nRadiusOuter), 0},
                    c.name);
        // A fisheye image is a disc, so any inner circle reported for it would be spurious.
        EXPECT_FALSE(got.innerFound) << c.name;
    }
}

struct RoundCase {
    const char* name;
    int width, height;
    int shiftX, shiftY;
    double outerFraction;  // of the shot's own outer radius
    double darken;
};

TEST(LensCircleDetection, FindsBothCirclesOfSceneRings) {
    const RoundCase cases[] = {
        {"centred", 1200, 900, 0, 0, 1, 1},
        {"off-centre", 1200, 900, 110, 60, 0.8, 1},
        {"dark scene", 1200, 900, -40, 0, 0.9, 0.15},
    };
    for (const RoundCase& c : cases) {
        // Every case is run both without and with the mirror flag; the expected circles are the
        // same for both.
        for (const bool mirror : {false, true}) {
            const std::string name = std::string(c.name) + (mirror ? ", mirrored" : "");
            auto shot = MakeRoundShot(c.width, c.height, CurveShape::kStraight, mirror);
            ASSERT_TRUE(shot) << name;
            RoundLensConversion& lens = shot->lens;
            lens.ptCenterX += c.shiftX;
            lens.ptCenterY += c.shiftY;
            // The outer radius is scaled first and the inner one is derived from the result, so
            // the order matters. An outer radius of 400 at 0.8 becomes 320, giving an inner radius
            // of 96.
            lens.nRadiusOuter = static_cast<int>(lens.nRadiusOuter * c.outerFraction);
            lens.nRadiusInner = static_cast<int>(lens.nRadiusOuter * 0.3);
            RenderOptions options;
            options.supersample = 2;
            Ref<Bitmap24> photo = RenderRoundPhoto(lens, c.width, c.height, options);
            ASSERT_TRUE(photo) << name;
            if (c.darken != 1) Darken(*photo, c.darken);
            ExpectFound(DetectLensCircle(*photo, LensKind::Round),
                        {double(lens.ptCenterX), double(lens.ptCenterY), double(lens.nRadiusOuter),
                         double(lens.nRadiusInner)},
                        name);
        }
    }
}

// The shipped samples were made for their lenses' defaults, so those defaults are their circles.
TEST(LensCircleDetection, FindsTheCirclesOfTheShippedSamples) {
    const struct {
        const char* photo;
        const char* lens;
        LensKind kind;
    } samples[] = {
        {"魚眼レンズ180度.jpg", "fisheye-180.ivl", LensKind::Fisheye},
        {"魚眼レンズ190度.jpg", "fisheye-190-equisolid.ivl", LensKind::FisheyeAlt},
        {"全方位ミラーレンズ.jpg", "round-360.ivl", LensKind::Round},
    };
    // The samples are loaded from the build's binary folder. Each expected circle is what
    // PlaceLens gives for the lens file's defaults at that photograph's size.
    const std::string bin = OMBRINA_BIN_DIR;
    for (const auto& s : samples) {
        const std::string path = bin + "/サンプル素材/サンプル画像/" + s.photo;
        Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(path.c_str()));
        ASSERT_TRUE(photo) << path;
        const LensPlacement truth =
            PlaceLens(LoadLensDefaults(bin + "/" + s.lens), photo->Width(), photo->Height(), s.kind);
        // The inner radius is compared only for the round lens; 0 switches the check off for the
        // fisheyes.
        ExpectFound(DetectLensCircle(*photo, s.kind),
                    {double(truth.centerX), double(truth.centerY), double(truth.radiusOuter),
                     s.kind == LensKind::Round ? double(truth.radiusInner) : 0},
                    s.photo);
    }
}

// Returns an empty Ref if the picture cannot be created, which the case loop catches before
// detecting.
Ref<Bitmap24> Filled(int width, int height, std::uint8_t value) {
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!photo || !photo->Create(width, height)) return {};
    for (int y = 0; y < height; ++y) std::fill(photo->GetRows()[y], photo->GetRows()[y] + 3 * width, value);
    return photo;
}

// Each photograph must be rejected with a non-empty problem containing the case's phrase, from
// uniform fields to a sample taken with an ordinary lens.
TEST(LensCircleDetection, SaysWhyWhenThereIsNoCircleToFind) {
    auto sliver = MakeFisheyeShot(1200, 900, CurveShape::kStraight, 1.6, 1.0);
    ASSERT_TRUE(sliver);
    // With the centre at −1400 and radius 1700, the circle reaches only x ≤ 300 of the
    // 1200-pixel-wide photograph.
    sliver->lens.ptCenterX = -1400;  // only a thin arc of the circle reaches the photograph
    sliver->lens.nRadiusOuter = 1700;
    Ref<Bitmap24> arc = RenderFisheyePhoto(sliver->lens, 1200, 900);
    const std::string bin = OMBRINA_BIN_DIR;
    Ref<Bitmap24> ordinary =
        Ref<Bitmap24>::Adopt(CreateBitmap24FromFile((bin + "/サンプル素材/サンプル画像/標準レンズ.jpg").c_str()));
    ASSERT_TRUE(arc && ordinary);
    const struct {
        const char* name;
        Ref<Bitmap24> photo;
        LensKind kind;
        const char* says;
    } cases[] = {
        {"grey all over", Filled(640, 480, 128), LensKind::Fisheye, "no dark surround"},
        {"black all over", Filled(640, 480, 0), LensKind::Fisheye, "too dark"},
        {"a few pixels", Filled(8, 8, 0), LensKind::Round, "too small"},
        {"an ordinary lens", Filled(640, 480, 0), LensKind::Ordinary, "only fisheye and round"},
        {"an arc of a circle", arc, LensKind::Fisheye, "too little"},
        {"an ordinary photograph", ordinary, LensKind::Fisheye, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.photo) << c.name;
        const CircleDetection got = DetectLensCircle(*c.photo, c.kind);
        EXPECT_FALSE(got.found) << c.name << ": found (" << got.centerX << ", " << got.centerY << ") r "
                                << got.outerRadius;
        EXPECT_NE(got.problem.find(c.says), std::string::npos) << c.name << ": " << got.problem;
        EXPECT_FALSE(got.problem.empty()) << c.name;
    }
}

}  // namespace
