// The little-planet view, checked against a model of its own: a pixel is a point on the plane that
// touches a sphere at its lowest point, the ray from the sphere's top through that point meets the
// sphere again, and that point's direction is read from the panorama. Vectors only; none of the
// view's angle formulas.
#include "view/planet_view.h"
#include "view/view_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace view_test;

namespace {

PanoramaView Range(double right, double left, double above, double below) {
    PanoramaView v;
    v.dAngleRight = right;
    v.dAngleLeft = left;
    v.dAngleAbove = above;
    v.dAngleBelow = below;
    return v;
}

// A partial panorama across azimuth 0, narrowed further by visible angles.
PanoramaView PartialWithVisibleAngles() {
    PanoramaView v = Range(5.2, 5.2 + 2.4 - kTwoPi, 0.9, -1.2);
    v.dVisibleAngleRight = 5.4;
    v.dVisibleAngleLeft = 1.3;
    v.dVisibleAngleAbove = 0.7;
    v.dVisibleAngleBelow = -1.0;
    return v;
}

// Direction of pixel (c, k) (buffer row k from the bottom) of a width × height planet with horizon
// radius `horizon` and `turn` at the top. The sphere has radius horizon/2 and sits on the picture's
// plane; world x points to azimuth 0, y to azimuth π/2 (the viewer's left), z up.
Direction ModelDirection(int width, int height, double horizon, double turn, int c, int k) {
    const double right = c + 0.5 - width / 2.0, up = k + 0.5 - height / 2.0;
    const double s = horizon / 2;
    const double upAxis[2] = {std::cos(turn), std::sin(turn)};
    const double rightAxis[2] = {std::sin(turn), -std::cos(turn)};
    const double plane[3] = {right * rightAxis[0] + up * upAxis[0], right * rightAxis[1] + up * upAxis[1], -s};
    const double top[3] = {0, 0, s};
    const double d[3] = {plane[0] - top[0], plane[1] - top[1], plane[2] - top[2]};
    const double lambda = -2 * (top[0] * d[0] + top[1] * d[1] + top[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double q[3] = {top[0] + lambda * d[0], top[1] + lambda * d[1], top[2] + lambda * d[2]};
    return {Mod2Pi(std::atan2(q[1], q[0])), std::atan2(q[2], std::hypot(q[0], q[1]))};
}

bool InAzimuthRange(double azimuth, double right, double left) {
    const double span = HorizontalSpan(Range(right, left, 1, 0));
    return span >= kTwoPi || Mod2Pi(azimuth - right) <= span;
}

// Whether the record shows direction d: its picture's angles, and its visible angles when it has any.
bool Shown(const PanoramaView& rec, Direction d) {
    if (d.elevation < rec.dAngleBelow || d.elevation > rec.dAngleAbove) return false;
    if (!InAzimuthRange(d.azimuth, rec.dAngleRight, rec.dAngleLeft)) return false;
    if (rec.dVisibleAngleAbove - rec.dVisibleAngleBelow > 0) {
        if (d.elevation < rec.dVisibleAngleBelow || d.elevation > rec.dVisibleAngleAbove) return false;
        if ((rec.dVisibleAngleLeft != 0 || rec.dVisibleAngleRight != 0) &&
            !InAzimuthRange(d.azimuth, rec.dVisibleAngleRight, rec.dVisibleAngleLeft))
            return false;
    }
    return true;
}

// Distance of direction d from the edges of what the record shows, in radians (small: the model
// and the view may round to different sides).
double EdgeDistance(const PanoramaView& rec, Direction d) {
    double m = std::min(std::fabs(d.elevation - rec.dAngleBelow), std::fabs(d.elevation - rec.dAngleAbove));
    const auto side = [&](double a) { m = std::min(m, std::fabs(std::remainder(d.azimuth - a, kTwoPi))); };
    if (HorizontalSpan(rec) < kTwoPi) {
        side(rec.dAngleRight);
        side(rec.dAngleLeft);
    }
    if (rec.dVisibleAngleAbove - rec.dVisibleAngleBelow > 0) {
        m = std::min({m, std::fabs(d.elevation - rec.dVisibleAngleBelow), std::fabs(d.elevation - rec.dVisibleAngleAbove)});
        side(rec.dVisibleAngleRight);
        side(rec.dVisibleAngleLeft);
    }
    return m;
}

// Panorama position (column u, buffer row v) of direction d: column 0 is dAngleLeft, pw columns
// per horizontal span; row 0 is dAngleBelow.
void ModelPosition(const PanoramaView& rec, int pw, int ph, Direction d, double& u, double& v) {
    u = Mod2Pi(rec.dAngleLeft - d.azimuth) * pw / HorizontalSpan(rec);
    v = (d.elevation - rec.dAngleBelow) * ph / (rec.dAngleAbove - rec.dAngleBelow);
}

const std::uint8_t* Pixel(const PlanetView& view, int c, int k) { return view.GetTarget()->GetRows()[k] + 3 * c; }
bool IsBlack(const std::uint8_t* p) { return (p[0] | p[1] | p[2]) == 0; }

std::unique_ptr<PlanetView> MakePlanet(int width, int height, Panorama* panorama, double zoom, double turn) {
    std::unique_ptr<PlanetView> view = CreatePlanetView(width, height);
    if (!view) return view;
    EXPECT_TRUE(view->AttachPanorama(panorama));
    EXPECT_DOUBLE_EQ(view->SetZoom(zoom), zoom);
    view->SetTurn(turn);
    return view;
}

struct ModelCase {
    std::string name;
    PanoramaView record;
    int pw, ph;
};

std::vector<ModelCase> ModelCases() {
    return {{"full sphere", FullSphere(), 1024, 512},
            {"full circle, upper part only", Range(0, 0, 1.2, -0.4), 900, 300},
            {"partial with visible angles", PartialWithVisibleAngles(), 700, 500},
            {"narrow partial, left edge past 2π", Range(2.0, 3.1, 0.5, -kHalfPi), 333, 401}};
}

}  // namespace

// Nearest sampling: every pixel shows the panorama pixel nearest to the model's position (across the
// seam, column pw rounds onto column 0), or black where the record shows nothing.
TEST(PlanetView, NearestPixelsMatchTheModel) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> zoomOf(0.08, 3.0), turnOf(-7.0, 14.0);
    std::uniform_int_distribution<int> sizeOf(3, 160);
    for (const ModelCase& m : ModelCases()) {
        Ref<Panorama> p = MakeCodedPanorama(m.pw, m.ph, m.record);
        const bool full = HorizontalSpan(m.record) >= kTwoPi;
        for (int trial = 0; trial < 6; ++trial) {
            const int width = sizeOf(random) | 1, height = sizeOf(random) | (trial & 1);
            const double zoom = zoomOf(random), turn = turnOf(random);
            auto view = MakePlanet(width, height, p.get(), zoom, turn);
            ASSERT_TRUE(view);
            FillTarget(view->GetTarget(), 0x55);
            ASSERT_TRUE(view->Draw(kSampleNearest));
            const double horizon = zoom * std::hypot(width, height) / 2;
            int wrong = 0, seamPixels = 0;
            std::string first;
            for (int k = 0; k < height; ++k)
                for (int c = 0; c < width; ++c) {
                    const Direction d = ModelDirection(width, height, horizon, turn, c, k);
                    if (EdgeDistance(m.record, d) < 1e-9) continue;
                    double u, v;
                    ModelPosition(m.record, m.pw, m.ph, d, u, v);
                    int ei = static_cast<int>(std::floor(u + 0.5)), ej = static_cast<int>(std::floor(v + 0.5));
                    if (std::fabs(u - std::floor(u) - 0.5) < 1e-6 || std::fabs(v - std::floor(v) - 0.5) < 1e-6) continue;
                    if (full && ei == m.pw) ei = 0;
                    seamPixels += full && u > m.pw - 1;
                    const bool expectBlack = !Shown(m.record, d) || ei >= m.pw || ej >= m.ph || ei < 0 || ej < 0;
                    int i = -1, j = -1;
                    const std::uint8_t* got = Pixel(*view, c, k);
                    const bool ok = expectBlack ? IsBlack(got) : (Decode(got, i, j) && i == ei && j == ej);
                    if (!ok && wrong++ == 0)
                        first = "pixel " + std::to_string(c) + "," + std::to_string(k) + " wants " +
                                (expectBlack ? std::string("black") : std::to_string(ei) + "," + std::to_string(ej)) +
                                " got " + std::to_string(i) + "," + std::to_string(j);
                }
            EXPECT_EQ(wrong, 0) << m.name << " " << width << "×" << height << " zoom " << zoom << " turn " << turn
                                << ": " << first;
            if (full && width * height > 2000) {
                EXPECT_GT(seamPixels, 0) << m.name << ": the seam was not in sight";
            }
        }
    }
}

// Bilinear sampling: within two levels of a floating-point reading of the picture at the model's
// position (the view weighs with 8-bit fractions); a full circle blends its last column with column 0.
TEST(PlanetView, BilinearPixelsMatchTheModel) {
    std::mt19937 random(1717);
    std::uniform_real_distribution<double> zoomOf(0.05, 2.0), turnOf(0, kTwoPi);
    std::uniform_int_distribution<int> sizeOf(20, 150);
    for (const ModelCase& m : ModelCases()) {
        Ref<Panorama> p = MakeSpherePanorama(m.pw, m.ph, m.record);
        const bool full = HorizontalSpan(m.record) >= kTwoPi;
        for (int trial = 0; trial < 4; ++trial) {
            const int width = sizeOf(random), height = sizeOf(random) | 1;
            const double zoom = zoomOf(random), turn = turnOf(random);
            auto view = MakePlanet(width, height, p.get(), zoom, turn);
            ASSERT_TRUE(view);
            FillTarget(view->GetTarget(), 0x55);
            ASSERT_TRUE(view->Draw(kSampleBilinear));
            const double horizon = zoom * std::hypot(width, height) / 2;
            int wrong = 0;
            std::string first;
            for (int k = 0; k < height; ++k)
                for (int c = 0; c < width; ++c) {
                    const Direction d = ModelDirection(width, height, horizon, turn, c, k);
                    if (EdgeDistance(m.record, d) < 1e-9) continue;
                    double u, v, want[3];
                    ModelPosition(m.record, m.pw, m.ph, d, u, v);
                    const std::uint8_t* got = Pixel(*view, c, k);
                    bool ok;
                    if (!Shown(m.record, d)) {
                        ok = IsBlack(got);
                    } else if (OracleBilinear(p->GetPicture(), u, v, want, full)) {
                        ok = std::fabs(got[0] - want[0]) <= 2 && std::fabs(got[1] - want[1]) <= 2 &&
                             std::fabs(got[2] - want[2]) <= 2;
                    } else {
                        continue;  // on the last row or column: the sampler's own rule (its tests)
                    }
                    if (!ok && wrong++ == 0)
                        first = "pixel " + std::to_string(c) + "," + std::to_string(k) + " at " + std::to_string(u) +
                                "," + std::to_string(v);
                }
            EXPECT_EQ(wrong, 0) << m.name << " " << width << "×" << height << " zoom " << zoom << " turn " << turn
                                << ": " << first;
        }
    }
}

// The facts a user sees: the nadir in the middle, the horizon on a circle of zoom × half-diagonal,
// the turn's azimuth straight above the middle and azimuths growing counter-clockwise.
TEST(PlanetView, GeometryFacts) {
    const int pw = 720, ph = 360;
    // Ground green, sky blue, the nadir's row red.
    Ref<Panorama> p = MakePanorama(pw, ph, FullSphere(), [](int, int j) {
        if (j == 0) return std::array<std::uint8_t, 3>{0, 0, 255};
        return j < 180 ? std::array<std::uint8_t, 3>{0, 200, 0} : std::array<std::uint8_t, 3>{200, 0, 0};
    });
    struct Case {
        int width, height;
        double zoom;
    };
    for (const Case c : {Case{301, 201, 0.5}, Case{151, 251, 0.9}, Case{99, 99, 0.3}}) {
        auto view = MakePlanet(c.width, c.height, p.get(), c.zoom, 0);
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->Draw(kSampleNearest));
        const std::uint8_t* middle = Pixel(*view, c.width / 2, c.height / 2);
        EXPECT_EQ(middle[2], 255) << "the nadir is not in the middle of " << c.width << "×" << c.height;
        const double radius = c.zoom * std::hypot(c.width, c.height) / 2;
        EXPECT_DOUBLE_EQ(view->GetHorizonRadius(), radius);
        int wrong = 0;
        for (int k = 0; k < c.height; ++k)
            for (int col = 0; col < c.width; ++col) {
                const double r = std::hypot(col + 0.5 - c.width / 2.0, k + 0.5 - c.height / 2.0);
                const std::uint8_t* px = Pixel(*view, col, k);
                if (r < radius - 1.5) wrong += px[1] != 200 && px[2] != 255;  // ground (or the nadir's row)
                if (r > radius + 1.5) wrong += px[0] != 200;                    // sky
            }
        EXPECT_EQ(wrong, 0) << "the horizon is not a circle of radius " << radius;
    }

    // Coded pixels: which azimuth lies above, left of, and below the middle.
    Ref<Panorama> coded = MakeCodedPanorama(1024, 512, FullSphere());
    for (const double turn : {0.0, 1.0, 4.5}) {
        auto view = MakePlanet(201, 201, coded.get(), 0.6, turn);
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->Draw(kSampleNearest));
        EXPECT_DOUBLE_EQ(view->GetTurn(), turn);
        struct Probe {
            int c, k;
            double azimuth;
        };
        for (const Probe probe : {Probe{100, 160, turn}, Probe{40, 100, turn + kHalfPi}, Probe{100, 40, turn + kPi},
                                  Probe{160, 100, turn - kHalfPi}}) {
            int i, j;
            ASSERT_TRUE(Decode(Pixel(*view, probe.c, probe.k), i, j));
            const double wantColumn = Mod2Pi(-probe.azimuth) * 1024 / kTwoPi;
            EXPECT_LE(std::fabs(std::remainder(i - wantColumn, 1024.0)), 1.0)
                << "turn " << turn << ": pixel " << probe.c << "," << probe.k << " shows column " << i;
        }
    }
}

// Row ranges drawn on any number of threads give the picture of one Draw, in every sample mode.
TEST(PlanetView, StripsGiveThePixelsOfOneDraw) {
    Ref<Panorama> p = MakeSpherePanorama(800, 400, FullSphere());
    auto one = MakePlanet(157, 93, p.get(), 0.45, 2.0);
    ASSERT_TRUE(one);
    for (const int mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
        ASSERT_TRUE(one->Draw(mode));
        for (const int threads : {1, 2, 3, 7, 200}) {
            auto split = MakePlanet(157, 93, p.get(), 0.45, 2.0);
            ASSERT_TRUE(split);
            FillTarget(split->GetTarget(), 0x55);
            ASSERT_TRUE(DrawPlanetInStrips(*split, mode, threads));
            int differ = 0;
            for (int k = 0; k < 93; ++k) differ += std::memcmp(Pixel(*one, 0, k), Pixel(*split, 0, k), 157 * 3) != 0;
            EXPECT_EQ(differ, 0) << "mode " << mode << ", " << threads << " threads";
        }
    }
}

// The fast kernel (per-pixel tables) gives exactly the pixels of the plain one, in every mode, for
// random sizes, zooms and turns, and after the table's inputs changed under it.
TEST(PlanetView, TheFastKernelEqualsThePlainOne) {
    std::mt19937 random(99);
    std::uniform_real_distribution<double> zoomOf(0.03, 4.0), turnOf(-10, 10);
    std::uniform_int_distribution<int> sizeOf(1, 130);
    const auto same = [](const PlanetView& fast, const PlanetView& plain, int rows) {
        int differ = 0;
        for (int k = 0; k < rows; ++k)
            differ += std::memcmp(Pixel(fast, 0, k), Pixel(plain, 0, k), 3 * static_cast<std::size_t>(fast.GetWidth())) != 0;
        return differ;
    };
    for (const ModelCase& m : ModelCases()) {
        Ref<Panorama> p = MakeSpherePanorama(m.pw, m.ph, m.record);
        for (int trial = 0; trial < 5; ++trial) {
            const int width = sizeOf(random), height = sizeOf(random);
            const double zoom = zoomOf(random), turn = turnOf(random);
            auto fast = MakePlanet(width, height, p.get(), zoom, turn);
            auto plain = MakePlanet(width, height, p.get(), zoom, turn);
            ASSERT_TRUE(fast && plain);
            ASSERT_TRUE(fast->UsesTables());
            for (const int mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
                FillTarget(fast->GetTarget(), 0x55);
                FillTarget(plain->GetTarget(), 0xAA);
                ASSERT_TRUE(fast->DrawRows(mode, 0, height));
                ASSERT_TRUE(plain->DrawRowsReference(mode, 0, height));
                EXPECT_EQ(same(*fast, *plain, height), 0)
                    << m.name << " " << width << "×" << height << " zoom " << zoom << " turn " << turn << " mode " << mode;
            }
        }
    }

    // A zoom set after drawing, and a picture of another height put into the panorama afterwards.
    Ref<Panorama> p = MakeSpherePanorama(600, 300, FullSphere());
    auto fast = MakePlanet(91, 64, p.get(), 0.4, 1.0);
    auto plain = MakePlanet(91, 64, p.get(), 0.4, 1.0);
    ASSERT_TRUE(fast && plain);
    ASSERT_TRUE(fast->Draw(kSampleBilinear));
    fast->SetZoom(0.9);
    plain->SetZoom(0.9);
    ASSERT_TRUE(fast->Draw(kSampleBilinear));
    ASSERT_TRUE(plain->DrawRowsReference(kSampleBilinear, 0, 64));
    EXPECT_EQ(same(*fast, *plain, 64), 0) << "after a new zoom";
    Ref<Panorama> taller = MakeSpherePanorama(600, 450, FullSphere());
    p->SetPicture(taller->GetPicture());
    EXPECT_FALSE(fast->UsesTables());
    ASSERT_TRUE(fast->Draw(kSampleBilinear));
    ASSERT_TRUE(plain->DrawRowsReference(kSampleBilinear, 0, 64));
    EXPECT_EQ(same(*fast, *plain, 64), 0) << "after the picture changed its height";

    // Beyond a 4K screen's worth of pixels the plain kernel draws.
    auto huge = CreatePlanetView(4000, 2200);
    ASSERT_TRUE(huge);
    ASSERT_TRUE(huge->AttachPanorama(p.get()));
    EXPECT_FALSE(huge->UsesTables());
    EXPECT_TRUE(huge->DrawRows(kSampleNearest, 1000, 1002));
}

// Bad sizes, records and values are refused and leave the view as it was.
TEST(PlanetView, RefusesWhatItCannotShow) {
    for (const auto& size : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-5, 5}, std::pair{60000, 60000}})
        EXPECT_EQ(CreatePlanetView(size.first, size.second), nullptr) << size.first << "×" << size.second;

    auto view = CreatePlanetView(40, 30);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->Draw(kSampleBilinear)) << "drew without a panorama";
    EXPECT_FALSE(view->AttachPanorama(nullptr));

    struct BadRecord {
        const char* name;
        PanoramaView record;
    };
    const BadRecord bad[] = {{"no vertical span", Range(0, 0, 0.3, 0.3)},
                             {"upside down", Range(0, 0, -0.5, 0.5)},
                             {"not finite", Range(0, std::nan(""), 1, -1)},
                             {"infinite", Range(0, 0, HUGE_VAL, -1)}};
    Ref<Panorama> good = MakeSpherePanorama(64, 32, FullSphere());
    ASSERT_TRUE(view->AttachPanorama(good.get()));
    for (const BadRecord& b : bad) {
        Ref<Panorama> p = MakeSpherePanorama(64, 32, FullSphere());
        p->GetView() = b.record;
        EXPECT_FALSE(view->AttachPanorama(p.get())) << b.name;
        EXPECT_EQ(view->GetPanorama(), good.get()) << b.name;
    }
    EXPECT_FALSE(view->Draw(2)) << "an unknown sample mode drew";
    EXPECT_FALSE(view->DrawRows(-1, 0, 30));

    ASSERT_DOUBLE_EQ(view->SetZoom(0.7), 0.7);
    for (const double z : {0.0, -1.0, std::nan(""), HUGE_VAL}) EXPECT_DOUBLE_EQ(view->SetZoom(z), 0.7) << z;
    EXPECT_DOUBLE_EQ(view->SetZoom(1e-9), kPlanetMinimumZoom);
    EXPECT_DOUBLE_EQ(view->SetZoom(1e9), kPlanetMaximumZoom);
    ASSERT_DOUBLE_EQ(view->SetTurn(1.25), 1.25);
    EXPECT_DOUBLE_EQ(view->SetTurn(std::nan("")), 1.25);
    EXPECT_NEAR(view->SetTurn(-kHalfPi), 3 * kHalfPi, 1e-12);
    // Row ranges outside the picture draw nothing and harm nothing.
    EXPECT_TRUE(view->DrawRows(kSampleNearest, -100, 1000));
    EXPECT_TRUE(view->DrawRows(kSampleNearest, 50, 10));
}
