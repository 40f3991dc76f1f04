// Drawing a view: the grid-interpolated picture against an exact per-pixel projection, the source
// pixel of every drawn pixel, the seam at azimuth 0, the poles, the fast kernel against the plain
// one, and the split across threads.
#include "view/view_renderer.h"
#include "view/view_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace view_test;

namespace {

struct ViewCase {
    const char* name;
    bool partial;  // a 120° × 60° panorama instead of the full sphere
    int width, height;
    double azimuth, elevation, zoom;
    bool constrained;
};

PanoramaView PartialRecord() {
    PanoramaView v;
    v.dAngleRight = 5.5;
    v.dAngleLeft = 5.5 + kTwoPi / 3 - kTwoPi;  // 120° across azimuth 0
    v.dAngleAbove = 0.6;
    v.dAngleBelow = -0.45;
    return v;
}

Ref<ViewRenderer> MakeView(const ViewCase& c, Panorama* panorama) {
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(c.width, c.height));
    if (!r) return r;
    r->SetConstrained(c.constrained);
    EXPECT_TRUE(r->AttachPanorama(panorama));
    r->SetZoom(c.zoom);
    r->SetAzimuth(c.azimuth);
    r->SetElevation(c.elevation);
    return r;
}

struct ErrorStats {
    long counted = 0;
    double meanAbs = 0;
    int worst = 0;
    int worstC = 0, worstK = 0;
    double boundaryJump = 0;  // mean |error step| across 16-pixel block edges
    double interiorJump = 0;  // the same between pixels inside a block
    long blackMismatches = 0; // out of the panorama but not black
};

// Compares a bilinear Draw with the oracle over the drawn rectangle (or a part of it).
ErrorStats Measure(const ViewRenderer& r, const Panorama& p, int c0 = 0, int c1 = -1, int k0 = 0, int k1 = -1) {
    if (c1 < 0) c1 = r.GetDrawnWidth();
    if (k1 < 0) k1 = r.GetDrawnHeight();
    const Bitmap24* pic = p.GetPicture();
    const int pw = pic->Width(), ph = pic->Height();
    const bool full = Mod2Pi(p.GetView().dAngleLeft - p.GetView().dAngleRight) == 0;
    const int w = c1 - c0, h = k1 - k0;
    std::vector<double> err(static_cast<std::size_t>(w) * h * 3, 0);
    std::vector<char> valid(static_cast<std::size_t>(w) * h, 0);
    ErrorStats s;
    double sum = 0;
    for (int k = k0; k < k1; ++k) {
        for (int c = c0; c < c1; ++c) {
            double u, v;
            OraclePosition(p.GetView(), pw, ph, r.GetAzimuth(), OracleDirection(r, c, k), u, v);
            const std::uint8_t* got = DrawnPixel(r, c, k);
            double expected[3];
            // Positions within a hundredth of a pixel of the picture's edge may fall either way. A full
            // turn has no horizontal edge: column 0 follows column pw − 1.
            const bool inside =
                v >= 0.01 && v < ph - 1.01 && (full ? u >= 0 && u < pw : u >= 0.01 && u < pw - 1.01);
            const bool outside = v < -0.01 || v > ph - 0.99 || (!full && (u < -0.01 || u > pw - 0.99));
            if (outside) {
                if (got[0] | got[1] | got[2]) ++s.blackMismatches;
                continue;
            }
            if (!inside || !OracleBilinear(pic, u, v, expected, full)) continue;
            const std::size_t at = static_cast<std::size_t>(k - k0) * w + (c - c0);
            valid[at] = 1;
            for (int ch = 0; ch < 3; ++ch) {
                const double e = got[ch] - expected[ch];
                err[at * 3 + ch] = e;
                sum += std::fabs(e);
                const int ae = static_cast<int>(std::ceil(std::fabs(e) - 1e-9));
                if (ae > s.worst) {
                    s.worst = ae;
                    s.worstC = c;
                    s.worstK = k;
                }
            }
            ++s.counted;
        }
    }
    s.meanAbs = s.counted ? sum / (3.0 * s.counted) : 0;
    double bSum = 0, iSum = 0;
    long bN = 0, iN = 0;
    auto step = [&](std::size_t a, std::size_t b, bool boundary) {
        if (!valid[a] || !valid[b]) return;
        double d = 0;
        for (int ch = 0; ch < 3; ++ch) d += std::fabs(err[a * 3 + ch] - err[b * 3 + ch]);
        (boundary ? bSum : iSum) += d / 3;
        ++(boundary ? bN : iN);
    };
    for (int k = 0; k < h; ++k)
        for (int c = 1; c < w; ++c)
            step(static_cast<std::size_t>(k) * w + c, static_cast<std::size_t>(k) * w + c - 1, (c + c0) % 16 == 0);
    for (int k = 1; k < h; ++k)
        for (int c = 0; c < w; ++c)
            step(static_cast<std::size_t>(k) * w + c, static_cast<std::size_t>(k - 1) * w + c, (k + k0) % 16 == 0);
    s.boundaryJump = bN ? bSum / bN : 0;
    s.interiorJump = iN ? iSum / iN : 0;
    return s;
}

void Report(const std::string& name, const ErrorStats& s) {
    std::printf("[ view accuracy ] %-28s pixels %7ld  mean |diff| %.3f  worst %d at (%d, %d)  "
                "block-edge step %.3f  inside-block step %.3f\n",
                name.c_str(), s.counted, s.meanAbs, s.worst, s.worstC, s.worstK, s.boundaryJump, s.interiorJump);
}

const ViewCase kAccuracyCases[] = {
    {"level", false, 640, 480, 1.0, 0.0, 1.0, true},
    {"tilted up, wide", false, 800, 450, 2.5, 0.7, 0.6, true},
    {"tilted down, zoomed", false, 333, 197, 4.0, -0.9, 3.0, true},
    {"across azimuth 0", false, 640, 480, 0.05, 0.2, 1.0, true},
    {"beyond the seam side", false, 640, 480, 6.25, -0.3, 1.5, true},
    {"partial, inside", true, 640, 480, 0.2, 0.0, 2.0, true},
    {"partial, over its edge", true, 640, 480, 5.6, 0.3, 1.2, false},
};

}  // namespace

TEST(ViewDraw, BilinearGridAgreesWithExactProjection) {
    for (const ViewCase& c : kAccuracyCases) {
        SCOPED_TRACE(c.name);
        Ref<Panorama> p = c.partial ? MakeSpherePanorama(1400, 700, PartialRecord())
                                    : MakeSpherePanorama(2048, 1024, FullSphere());
        Ref<ViewRenderer> r = MakeView(c, p.get());
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->Draw(kSampleBilinear));
        const ErrorStats s = Measure(*r, *p);
        Report(c.name, s);
        EXPECT_GT(s.counted, 1000);
        EXPECT_LT(s.meanAbs, 0.8);
        EXPECT_LE(s.worst, 2);
        EXPECT_EQ(s.blackMismatches, 0);
        // A block seam would show as a jump of the error where one block meets the next.
        EXPECT_LT(s.boundaryJump, s.interiorJump + 0.25);
    }
}

TEST(ViewDraw, NearestTakesTheSourcePixelOfTheExactProjection) {
    for (const ViewCase& c : kAccuracyCases) {
        SCOPED_TRACE(c.name);
        const PanoramaView rec = c.partial ? PartialRecord() : FullSphere();
        const int pw = c.partial ? 1400 : 2048, ph = c.partial ? 700 : 1024;
        Ref<Panorama> p = MakeCodedPanorama(pw, ph, rec);
        Ref<ViewRenderer> r = MakeView(c, p.get());
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->Draw(kSampleNearest));
        long exact = 0, total = 0, far = 0;
        for (int k = 0; k < r->GetDrawnHeight(); ++k) {
            for (int cc = 0; cc < r->GetDrawnWidth(); ++cc) {
                double u, v;
                OraclePosition(rec, pw, ph, r->GetAzimuth(), OracleDirection(*r, cc, k), u, v);
                // A full turn has no horizontal edge: rounding up from its last column gives column 0.
                const long iu = c.partial ? std::lround(u) : std::lround(u) % pw, iv = std::lround(v);
                int i = -1, j = -1;
                const bool drawn = Decode(DrawnPixel(*r, cc, k), i, j);
                const bool expectInside = iu >= 0 && iu < pw && iv >= 0 && iv < ph;
                // Positions close to half-way between two pixels may round either way.
                if (std::fabs(u - std::round(u)) > 0.45 || std::fabs(v - std::round(v)) > 0.45) continue;
                ++total;
                if (drawn != expectInside) {
                    ++far;
                    continue;
                }
                if (!drawn) {
                    ++exact;
                    continue;
                }
                // For a full circle column pw − 1 and column 0 are neighbours across the wrap.
                long di = std::abs(i - iu);
                if (!c.partial) di = std::min(di, pw - di);
                if (di == 0 && j == iv) {
                    ++exact;
                } else if (di > 1 || std::abs(j - iv) > 1) {
                    ++far;
                    ADD_FAILURE() << "pixel (" << cc << ", " << k << ") from (" << i << ", " << j << "), expected ("
                                  << u << ", " << v << ")";
                }
            }
        }
        EXPECT_EQ(far, 0);
        EXPECT_GT(static_cast<double>(exact), 0.995 * total);
    }
}

TEST(ViewDraw, FastKernelMatchesThePlainOneInEveryMode) {
    const ViewCase cases[] = {
        {"odd size", false, 333, 197, 1.0, 0.4, 1.3, true},
        {"seam", false, 256, 160, 0.01, 0.0, 1.0, true},
        {"zenith", false, 320, 240, 2.0, kHalfPi, 0.8, false},
        {"nadir", false, 320, 240, 5.0, -kHalfPi + 0.2, 0.5, false},
        {"past the pole", false, 320, 240, 1.0, 2.0, 0.7, false},
        {"partial over the edge", true, 300, 200, 5.3, 0.5, 0.9, false},
    };
    for (const ViewCase& c : cases) {
        for (int mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            Ref<Panorama> p = c.partial ? MakeSpherePanorama(900, 450, PartialRecord())
                                        : MakeSpherePanorama(1024, 512, FullSphere());
            // Draw into the middle of a larger shared target so that clipping is exercised too.
            Ref<Bitmap24> target = Ref<Bitmap24>::Adopt(CreateBitmap24());
            ASSERT_TRUE(target->Create(c.width + 20, c.height + 14));
            Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(c.width, c.height, target.get(), 7, 5));
            ASSERT_TRUE(r);
            r->SetConstrained(c.constrained);
            ASSERT_TRUE(r->AttachPanorama(p.get()));
            r->SetZoom(c.zoom);
            r->SetAzimuth(c.azimuth);
            r->SetElevation(c.elevation);
            FillTarget(target.get(), 0x5A);
            ASSERT_TRUE(r->Draw(mode));
            const std::size_t bytes = target->Stride() * target->Height();
            const std::vector<std::uint8_t> fast(target->GetBits(), target->GetBits() + bytes);
            FillTarget(target.get(), 0x5A);
            ASSERT_TRUE(r->DrawRowsReference(mode, 0, r->GetDrawnHeight()));
            EXPECT_EQ(0, std::memcmp(fast.data(), target->GetBits(), bytes));
            // Nothing outside the destination rectangle was touched.
            EXPECT_EQ(target->GetRows()[0][0], 0x5A);
            EXPECT_EQ(target->GetRows()[target->Height() - 1][3 * (target->Width() - 1)], 0x5A);
        }
    }
}

TEST(ViewDraw, StripsOnThreadsGiveTheSamePixels) {
    Ref<Panorama> p = MakeSpherePanorama(1024, 512, FullSphere());
    for (double elevation : {0.3, 1.45}) {  // the second has the pole patch in view
        Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(400, 300));
        r->SetConstrained(false);
        ASSERT_TRUE(r->AttachPanorama(p.get()));
        r->SetAzimuth(0.02);
        r->SetElevation(elevation);
        ASSERT_TRUE(r->Draw(kSampleBilinear));
        Bitmap24* t = r->GetTarget();
        const std::size_t bytes = t->Stride() * t->Height();
        const std::vector<std::uint8_t> one(t->GetBits(), t->GetBits() + bytes);
        for (int threads : {2, 3, 7}) {
            FillTarget(t, 0);
            ASSERT_TRUE(DrawViewInStrips(*r, kSampleBilinear, threads));
            EXPECT_EQ(0, std::memcmp(one.data(), t->GetBits(), bytes)) << threads << " threads";
        }
        // Ranges that cut through block rows and through the pole patch.
        FillTarget(t, 0);
        ASSERT_TRUE(r->DrawRows(kSampleBilinear, 0, 37));
        ASSERT_TRUE(r->DrawRows(kSampleBilinear, 37, 251));
        ASSERT_TRUE(r->DrawRows(kSampleBilinear, 251, 1000));
        EXPECT_EQ(0, std::memcmp(one.data(), t->GetBits(), bytes));
    }
}

TEST(ViewDraw, PanningAcrossAzimuthZeroShowsNoSeam) {
    // Content with a period of pw columns, as the converters make it (column pw − 1 is followed by
    // column 0, none is repeated); stripes of about 41 columns with smooth edges.
    const int pw = 1200, ph = 600;
    Ref<Panorama> p = MakePanorama(pw, ph, FullSphere(), [&](int i, int j) {
        const double t = kTwoPi * 29 * i / pw;
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(128 + 120 * std::sin(t)),
                                           static_cast<std::uint8_t>(128 + 120 * std::cos(t)),
                                           static_cast<std::uint8_t>(j * 255 / ph)};
    });
    // The steepest change of the pattern per panorama column, in levels.
    const double perColumn = 120 * kTwoPi * 29 / pw;
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 200));
    ASSERT_TRUE(r->AttachPanorama(p.get()));
    r->SetZoom(0.8);
    const double columnsPerPixel = (pw / kTwoPi) * (r->GetHorizontalFieldOfView() / r->GetViewWidth());
    const double allowed = perColumn * columnsPerPixel * 1.15 + 3;
    for (double azimuth = -0.4; azimuth <= 0.4; azimuth += 0.013) {
        r->SetAzimuth(azimuth);
        ASSERT_TRUE(r->Draw(kSampleBilinear));
        const int k = r->GetDrawnHeight() / 2;
        double worst = 0;
        for (int c = 1; c < r->GetDrawnWidth(); ++c) {
            const std::uint8_t* a = DrawnPixel(*r, c - 1, k);
            const std::uint8_t* b = DrawnPixel(*r, c, k);
            worst = std::max({worst, std::fabs(double(a[0]) - b[0]), std::fabs(double(a[1]) - b[1])});
            ASSERT_FALSE(b[0] == 0 && b[1] == 0 && b[2] == 0) << "black pixel at column " << c;
        }
        EXPECT_LE(worst, allowed) << "azimuth " << azimuth;
    }
}

TEST(ViewDraw, PolesAreDrawnWithoutGridArtefacts) {
    struct PoleCase {
        const char* name;
        double azimuth, elevation, zoom;
    };
    const PoleCase cases[] = {
        {"straight up", 0.7, kHalfPi, 1.0},
        {"straight down", 3.9, -kHalfPi, 1.0},
        {"zenith off centre", 5.0, 1.25, 0.7},
        {"nadir, wide", 2.2, -1.35, 0.5},
    };
    Ref<Panorama> p = MakeSpherePanorama(2048, 1024, FullSphere());
    for (const PoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(640, 480));
        r->SetConstrained(false);
        ASSERT_TRUE(r->AttachPanorama(p.get()));
        r->SetZoom(c.zoom);
        r->SetAzimuth(c.azimuth);
        r->SetElevation(c.elevation);
        ASSERT_TRUE(r->Draw(kSampleBilinear));
        int px, py;
        ASSERT_TRUE(r->AnglesToViewPixel(c.azimuth, c.elevation > 0 ? kHalfPi : -kHalfPi, px, py));
        const int pk = r->GetDrawnHeight() - py;
        // The square around the pole, and a ring of blocks around it.
        const ErrorStats patch = Measure(*r, *p, std::max(0, px - 44), std::min(640, px + 44), std::max(0, pk - 45),
                                         std::min(480, pk + 43));
        const ErrorStats around = Measure(*r, *p, std::max(0, px - 120), std::min(640, px + 120),
                                          std::max(0, pk - 120), std::min(480, pk + 120));
        const ErrorStats whole = Measure(*r, *p);
        Report(std::string(c.name) + " (pole square)", patch);
        Report(std::string(c.name) + " (around pole)", around);
        Report(std::string(c.name) + " (whole view)", whole);
        EXPECT_LT(patch.meanAbs, 0.8);
        EXPECT_LE(patch.worst, 2);
        EXPECT_LT(around.meanAbs, 1.0);
        EXPECT_LT(whole.meanAbs, 1.0);
        // Beyond the pole the grid's azimuth jumps by a full turn between nodes; the seam rule keeps
        // those blocks whole. What stays is at most one panorama column of difference along the
        // meridian behind the pole, where the wrap of a full circle is one column short of a turn.
        EXPECT_LE(whole.worst, 8);
    }
}

TEST(ViewDraw, RefusesWithoutPanoramaOrWithUnknownModes) {
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(64, 48));
    ASSERT_TRUE(r);
    FillTarget(r->GetTarget(), 0x33);
    EXPECT_FALSE(r->Draw(kSampleBilinear));
    EXPECT_FALSE(DrawViewInStrips(*r, kSampleBilinear, 2));
    Ref<Panorama> p = MakeSpherePanorama(256, 128, FullSphere());
    ASSERT_TRUE(r->AttachPanorama(p.get()));
    for (int mode : {2, -1, 4, 255}) EXPECT_FALSE(r->Draw(mode)) << mode;
    EXPECT_EQ(r->GetTarget()->GetRows()[10][30], 0x33);
    // A target made smaller behind the renderer's back is not written past its end.
    ASSERT_TRUE(r->GetTarget()->Create(16, 16));
    EXPECT_FALSE(r->Draw(kSampleBilinear));
    // A panorama whose picture was emptied is refused too.
    ASSERT_TRUE(r->GetTarget()->Create(64, 48));
    p->SetPicture(nullptr);
    EXPECT_FALSE(r->Draw(kSampleNearest));
}

// Across azimuth 0 of a full circle every drawn pixel comes from the column the exact projection
// names: the wrap is one whole turn (pw columns), so no side of the seam is a column off.
TEST(ViewDraw, FullCircleSeamKeepsEveryColumn) {
    const int pw = 1000, ph = 500;
    Ref<Panorama> p = MakeCodedPanorama(pw, ph, FullSphere());
    for (double azimuth : {0.0, 0.2, kTwoPi - 0.25}) {
        SCOPED_TRACE(azimuth);
        Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(320, 192));
        ASSERT_TRUE(r->AttachPanorama(p.get()));
        r->SetZoom(1.0);
        r->SetAzimuth(azimuth);
        r->SetElevation(0.1);
        ASSERT_TRUE(r->Draw(kSampleNearest));
        long checked = 0, wrong = 0, seen0 = 0, seenLast = 0;
        for (int k = 0; k < r->GetDrawnHeight(); k += 3) {
            for (int c = 0; c < r->GetDrawnWidth(); ++c) {
                double u, v;
                OraclePosition(p->GetView(), pw, ph, r->GetAzimuth(), OracleDirection(*r, c, k), u, v);
                if (std::fabs(u - std::round(u)) > 0.4) continue;  // may round either way
                int i, j;
                ASSERT_TRUE(Decode(DrawnPixel(*r, c, k), i, j)) << c << ", " << k;
                const long expected = std::lround(u) % pw;
                ++checked;
                wrong += i != expected;
                seen0 += i == 0;
                seenLast += i == pw - 1;
            }
        }
        EXPECT_GT(checked, 10000);
        EXPECT_EQ(wrong, 0);
        if (azimuth < 1 || azimuth > 6) {
            EXPECT_GT(seen0, 0);  // the seam is in view
            EXPECT_GT(seenLast, 0);
        }
    }
}
