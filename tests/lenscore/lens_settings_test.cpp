/*
 * Tests the lens settings helpers: finding and reading the defaults file beside a lens information
 * file, the stored binary form, turning stored fractions into pixel placements and back, and
 * saturation on absurd values. LoadLensDefaults and DecodeLensSettings keep a field's default
 * whenever its value is unreadable, incomplete or not finite. Placing scales radius fractions by
 * half the shorter photo side and caps the outer radius at the half diagonal. Capturing divides by
 * the same unit, so capture followed by place must give back the same whole pixels.
 */
#include "lens_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(LensSettings, DefaultsFileBesideTheLensInformationFile) {
    // Only the last path component's extension is swapped for .ini; the dot in the folder name of
    // the second case does not count, so .ini is appended instead.
    EXPECT_EQ(LensDefaultsPath("/lenses/魚眼.ivl"), "/lenses/魚眼.ini");
    EXPECT_EQ(LensDefaultsPath("/a.b/lens"), "/a.b/lens.ini");

    // A fixed folder under the system temporary directory, created here and removed at the end of
    // the test.
    const fs::path dir = fs::temp_directory_path() / "ombrina-lens-settings";
    fs::create_directories(dir);
    // The keys lie under the [LensLock] section; "0.4x" has trailing text and "nan" is not finite,
    // so both are rejected.
    std::ofstream(dir / "lens.ini") << "[LensLock]\nLensCenterX=0.52\nLensCenterY=0.4x\nLensIRadius=nan\n"
                                       "LensORadius=0.9\n";
    // Only the lens file's path is given; the defaults are read from lens.ini beside it.
    const LensSettings s = LoadLensDefaults((dir / "lens.ivl").string());
    EXPECT_DOUBLE_EQ(s.centerX, 0.52);
    EXPECT_DOUBLE_EQ(s.centerY, 0.5);      // not a complete number: default kept
    EXPECT_DOUBLE_EQ(s.innerRadius, 0.0);  // not finite: default kept
    EXPECT_DOUBLE_EQ(s.outerRadius, 0.9);
    // With no defaults file beside the lens, every field keeps its default, here an outer radius
    // of 1.0.
    const LensSettings missing = LoadLensDefaults((dir / "other.ivl").string());
    EXPECT_DOUBLE_EQ(missing.outerRadius, 1.0);
    fs::remove_all(dir);
}

TEST(LensSettings, StoredFormRoundTripsAndShortValuesFillWhatTheyCover) {
    LensSettings s;
    s.tag = -7;
    s.centerX = 0.25;
    s.centerY = 0.75;
    s.innerRadius = 0.2;
    s.outerRadius = 0.95;
    s.northDirection = 3.0;
    const auto bytes = EncodeLensSettings(s);
    // In two's complement, -7 has 0xF9 as its lowest byte, so finding that byte first shows the
    // tag is stored lowest byte first.
    EXPECT_EQ(bytes[0], 0xF9);  // little-endian tag
    LensSettings back;
    EXPECT_TRUE(DecodeLensSettings(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.tag, -7);
    EXPECT_DOUBLE_EQ(back.northDirection, 3.0);

    LensSettings partial;
    // 20 bytes hold a 4-byte tag and two 8-byte doubles; decoding reports failure but still fills
    // the fields those bytes cover and leaves the rest at their defaults.
    EXPECT_FALSE(DecodeLensSettings(bytes.data(), 20, partial));  // tag, centre x, centre y only
    EXPECT_DOUBLE_EQ(partial.centerY, 0.75);
    EXPECT_DOUBLE_EQ(partial.innerRadius, 0.0);
    EXPECT_DOUBLE_EQ(partial.outerRadius, 1.0);

    LensSettings hostile = s;
    hostile.outerRadius = std::numeric_limits<double>::quiet_NaN();
    const auto bad = EncodeLensSettings(hostile);
    LensSettings read;
    DecodeLensSettings(bad.data(), bad.size(), read);
    EXPECT_DOUBLE_EQ(read.outerRadius, 1.0);  // a stored NaN never reaches the lens
}

TEST(LensSettings, PlacementFollowsTheDialogRules) {
    struct Case {
        const char* what;
        LensSettings s;
        int w, h;
        LensKind kind;
        LensPlacement expected;
    };
    LensSettings defaults;
    LensSettings bigOuter;
    bigOuter.outerRadius = 9.0;
    LensSettings smallRing;
    smallRing.innerRadius = 0.05;
    smallRing.outerRadius = 0.15;
    LensSettings ring;
    ring.innerRadius = 0.3;
    ring.outerRadius = 0.15;
    ring.northDirection = 1.0;
    const double diag43 = std::sqrt(4000.0 * 4000 + 3000.0 * 3000) / 3000;  // 5/3
    // The unit is half the shorter side: 1000 for 3000×2000, and 1500 for 4000×3000, whose half
    // diagonal is 2500. For the round lens, inner 0.05 gives 75, which is raised to 150; inner 0.3
    // gives 450, and outer 0.15 gives 225, which is kept.
    const Case cases[] = {
        {"fisheye defaults", defaults, 3000, 2000, LensKind::Fisheye, {1500, 1000, 0, 1000, defaults.northDirection}},
        {"outer cut to the half diagonal", bigOuter, 4000, 3000, LensKind::Fisheye,
         {2000, 1500, 0, static_cast<int>(1500 * diag43), defaults.northDirection}},
        {"round inner raised, outer becomes the half diagonal", smallRing, 4000, 3000, LensKind::Round,
         {2000, 1500, 150, static_cast<int>(1500 * diag43), defaults.northDirection}},
        {"round inner kept: outer kept even below 0.2", ring, 4000, 3000, LensKind::Round, {2000, 1500, 450, 225, 1.0}},
    };
    for (const Case& c : cases) {
        const LensPlacement p = PlaceLens(c.s, c.w, c.h, c.kind);
        EXPECT_EQ(p.centerX, c.expected.centerX) << c.what;
        EXPECT_EQ(p.centerY, c.expected.centerY) << c.what;
        EXPECT_EQ(p.radiusInner, c.expected.radiusInner) << c.what;
        EXPECT_EQ(p.radiusOuter, c.expected.radiusOuter) << c.what;
        EXPECT_DOUBLE_EQ(p.northDirection, c.expected.northDirection) << c.what;
    }
}

TEST(LensSettings, CaptureThenPlaceGivesTheSameCircleOnPortraitPhotos) {
    // Radii are fractions of half the shorter side both ways, so storing and reloading a portrait
    // photograph's circle does not make it grow.
    const LensPlacement placed{600, 1100, 200, 580, 0.5};
    // Both orientations share the unit 600, so radii 580 and 200 become 580/600 and 200/600 and
    // scale back unchanged.
    for (auto [w, h] : {std::pair{1200, 2000}, std::pair{2000, 1200}}) {
        const LensSettings s = CaptureLensSettings(placed, w, h, LensKind::Round, LensSettings{});
        const LensPlacement again = PlaceLens(s, w, h, LensKind::Round);
        EXPECT_NEAR(again.radiusOuter, placed.radiusOuter, 1) << w << "x" << h;
        EXPECT_NEAR(again.radiusInner, placed.radiusInner, 1) << w << "x" << h;
        EXPECT_NEAR(again.centerX, placed.centerX, 1);
        EXPECT_NEAR(again.centerY, placed.centerY, 1);
        EXPECT_DOUBLE_EQ(again.northDirection, 0.5);
    }
}

TEST(LensSettings, StoringAndReloadingACircleGivesBackTheSameWholePixels) {
    // Capture divides, placing multiplies and truncates: the stored fractions must be the ones
    // that truncate back onto the same integers, or a circle creeps by a pixel at every save.
    std::vector<int> sizes;
    for (int n = 1; n <= 64; ++n) sizes.push_back(n);
    for (int n : {97, 99, 255, 479, 480, 599, 600, 601, 719, 767, 1023, 1079, 1080, 1199, 1200, 1919, 2047, 2999,
                  3000, 3001, 4095, 4999, 5471, 6000, 7999})
        sizes.push_back(n);
    long checked = 0, crept = 0;
    for (std::size_t a = 0; a < sizes.size(); ++a) {
        // b starts at a % 3 and steps by 3, so about a third of all size pairs are checked, and
        // the two orientations of a pair are sampled differently.
        for (std::size_t b = a % 3; b < sizes.size(); b += 3) {
            const int w = sizes[a], h = sizes[b];
            const int unit = std::min(w, h) / 2;
            // About 31 centres across and 29 down, the last reaching the far edge when the step
            // divides the side.
            const int stepX = std::max(1, w / 31), stepY = std::max(1, h / 29);
            // Radii from the smallest a round lens keeps (a tenth of the unit) up to the largest that
            // placing allows (the half diagonal).
            LensSettings huge;
            huge.outerRadius = 1e9;
            const int radiusLimit = PlaceLens(huge, w, h, LensKind::Fisheye).radiusOuter;
            const int stepR = std::max(1, radiusLimit / 41);
            for (int x = 0; x <= w; x += stepX) {
                for (int y = 0; y <= h; y += stepY) {
                    // A cheap mix of the coordinates spreads radii over 0 to radiusLimit; with a
                    // side of 1 the unit is 0, so the radius stays 0 and is not compared.
                    const int r = unit == 0 ? 0 : (x * 7 + y * 13) % (radiusLimit + 1);
                    const LensPlacement fisheye{x, y, 0, r, 0.5};
                    const LensPlacement back = PlaceLens(
                        CaptureLensSettings(fisheye, w, h, LensKind::Fisheye, LensSettings{}), w, h, LensKind::Fisheye);
                    ++checked;
                    if (back.centerX != x || back.centerY != y || (unit > 0 && back.radiusOuter != r)) {
                        // Only the first five failures are reported, so one systematic error does
                        // not flood the log; the final count still covers them all.
                        if (++crept <= 5)
                            ADD_FAILURE() << w << "x" << h << ": centre " << x << "," << y << " radius " << r << " came back as "
                                          << back.centerX << "," << back.centerY << " radius " << back.radiusOuter;
                    }
                }
            }
            // A zero unit cannot express radii as fractions, so the ring cases are skipped.
            if (unit == 0) continue;
            // (unit + 9) / 10 is a tenth of the unit rounded up, e.g. 150 for a unit of 1500 and
            // 10 for a unit of 96.
            for (int inner = (unit + 9) / 10; inner <= radiusLimit; inner += stepR) {
                for (int outer = inner + 1; outer <= radiusLimit; outer += stepR) {
                    const LensPlacement ring{w / 2, h / 2, inner, outer, 1.25};
                    const LensPlacement back =
                        PlaceLens(CaptureLensSettings(ring, w, h, LensKind::Round, LensSettings{}), w, h, LensKind::Round);
                    ++checked;
                    if (back.radiusInner != inner || back.radiusOuter != outer) {
                        if (++crept <= 5)
                            ADD_FAILURE() << w << "x" << h << ": ring " << inner << "…" << outer << " came back as "
                                          << back.radiusInner << "…" << back.radiusOuter;
                    }
                }
            }
        }
    }
    EXPECT_EQ(crept, 0) << "of " << checked << " circles";
}

TEST(LensSettings, AbsurdFractionsSaturateInsteadOfOverflowing) {
    LensSettings s;
    s.centerX = 1e300;
    s.centerY = -1e300;
    // Fractions of ±1e300 times the 100-pixel side far exceed int; the expected values show both
    // coordinates ending at the int maximum rather than wrapping.
    const LensPlacement p = PlaceLens(s, 100, 100, LensKind::Fisheye);
    EXPECT_EQ(p.centerX, std::numeric_limits<int>::max());
    EXPECT_EQ(p.centerY, std::numeric_limits<int>::max());
    // A zero width makes the unit zero, so the outer radius is 0 whatever the fraction.
    EXPECT_EQ(PlaceLens(LensSettings{}, 0, 100, LensKind::Round).radiusOuter, 0);
}

}  // namespace
