// Constrained views of pictures with black parts that the angle limits alone cannot keep out: a
// fisheye's photograph whose circle runs off the photograph (lens shading), a fisheye whose circle
// just fits, and pictures lying wholly above or below the horizon. Over a grid of directions and
// zooms no constrained view may show a black pixel, and the view must still turn.
#include "lens/lens_conversion.h"
#include "view/view_renderer.h"
#include "view/view_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace view_test;

namespace {

// A fisheye photograph as the shipped samples are made (lens circle placed from the photograph's
// shorter side), at a smaller size: non-black inside the lens circle, black outside it.
struct FisheyeShot {
    const char* name;
    int photoWidth, photoHeight;
    double rimAngle;        // angle from the axis at the circle's rim
    bool equisolid;         // image radius ∝ sin(θ/2), else ∝ θ
    double radiusFraction;  // circle radius / half the shorter side
};

Ref<Panorama> ConvertFisheyeShot(const FisheyeShot& shot) {
    const int w = shot.photoWidth, h = shot.photoHeight;
    const int cx = w / 2, cy = h / 2;
    const int radius = static_cast<int>(shot.radiusFraction * std::min(w, h) / 2);
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!photo || photo->Create(w, h) == 0) return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = photo->GetRows()[y] + 3 * x;
            const bool inCircle = std::hypot(x - cx, y - cy) <= radius;
            p[0] = inCircle ? static_cast<std::uint8_t>(60 + (7 * x) % 150) : 0;
            p[1] = inCircle ? static_cast<std::uint8_t>(60 + (5 * y) % 150) : 0;
            p[2] = inCircle ? 120 : 0;
        }
    FisheyeLensConversion lens;
    lens.ptCenterX = cx;
    lens.ptCenterY = cy;
    lens.nRadiusOuter = radius;
    lens.dAngleRight = kTwoPi - shot.rimAngle;
    lens.dAngleLeft = shot.rimAngle;
    lens.dAngleAbove = std::min(shot.rimAngle, kHalfPi);
    lens.dAngleBelow = -lens.dAngleAbove;
    double knots[kCurvePoints];
    DefaultCurveKnots(knots);
    for (int i = 0; i < kCurvePoints; ++i) {
        const double t = knots[i];
        lens.profile.dCurveArray[i] =
            shot.equisolid ? std::sin(t * shot.rimAngle / 2) / std::sin(shot.rimAngle / 2) : t;
    }
    LensCurve curve;
    if (!curve.Build(knots, lens.profile.dCurveArray, kCurvePoints)) return {};
    lens.profile.curve = &curve;
    lens.profile.curveInUse = shot.equisolid;
    lens.profile.dAngleAbove = shot.rimAngle;
    const PanoramaSize size = GetFisheyePanoramaSize(lens, w, h, {});
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    if (!panorama || ConvertFisheyeToPanorama(lens, photo.get(), panorama.get()) != ConversionStatus::kOk) return {};
    // The record the converter completes: the profile's visible band from pole to pole, and how far
    // the circle runs past each side of the photograph.
    PanoramaView& v = panorama->GetView();
    v.dVisibleAngleAbove = kHalfPi;
    v.dVisibleAngleBelow = -kHalfPi;
    const double r = radius;
    v.dShadeRatioLeft = r > cx ? (r - cx) / r : 0;
    v.dShadeRatioRight = r > w - cx ? (r - (w - cx)) / r : 0;
    v.dShadeRatioAbove = r > h - cy ? (r - (h - cy)) / r : 0;
    v.dShadeRatioBelow = r > cy ? (r - cy) / r : 0;
    return panorama;
}

// Every constrained view over azimuths × elevations × zooms, set in both orders, drawn bilinearly
// and nearest: no black pixel. Reports how far the views could turn and tilt.
struct Reach {
    double azimuth = 0;    // largest |offset| from the picture's middle azimuth
    double elevation = 0;  // largest |elevation − the picture's middle elevation|
};
Reach CheckGrid(const std::string& name, Panorama* panorama, int width, int height, const std::vector<double>& zooms) {
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(width, height));
    EXPECT_TRUE(r->AttachPanorama(panorama));
    const PanoramaView& rec = panorama->GetView();
    const double middle = Mod2Pi(rec.dAngleRight + HorizontalSpan(rec) / 2);
    const double middleElevation = (rec.dAngleAbove + rec.dAngleBelow) / 2;
    Reach reach;
    int views = 0, blackViews = 0;
    long worst = 0;
    std::string worstAt;
    for (double zoom : zooms) {
        for (int a = 0; a < 8; ++a) {
            for (int e = -3; e <= 3; ++e) {
                for (bool turnFirst : {false, true}) {
                    const double azimuth = a * kTwoPi / 8, elevation = e * kPi / 6;
                    r->SetZoom(zoom);
                    if (turnFirst) {
                        r->SetAzimuth(azimuth);
                        r->SetElevation(elevation);
                    } else {
                        r->SetElevation(elevation);
                        r->SetAzimuth(azimuth);
                    }
                    for (int mode : {kSampleBilinear, kSampleNearest}) {
                        FillTarget(r->GetTarget(), 77);
                        EXPECT_TRUE(r->Draw(mode));
                        const long black = BlackPixels(*r);
                        ++views;
                        if (black > 0) ++blackViews;
                        if (black > worst) {
                            worst = black;
                            worstAt = "zoom " + std::to_string(r->GetZoom()) + ", azimuth " +
                                      std::to_string(r->GetAzimuth()) + ", elevation " +
                                      std::to_string(r->GetElevation()) + ", mode " + std::to_string(mode);
                        }
                    }
                    reach.azimuth = std::max(reach.azimuth, std::fabs(std::remainder(r->GetAzimuth() - middle, kTwoPi)));
                    reach.elevation = std::max(reach.elevation, std::fabs(r->GetElevation() - middleElevation));
                }
            }
        }
    }
    std::printf("[ view fit ] %-40s %d views, %d with black pixels (worst %ld), turned %.3f rad, tilted %.3f rad\n",
                name.c_str(), views, blackViews, worst, reach.azimuth, reach.elevation);
    EXPECT_EQ(blackViews, 0) << "worst " << worst << " black pixels at " << worstAt;
    return reach;
}

}  // namespace

TEST(ViewFit, FisheyeViewsShowNothingBeyondThePhotograph) {
    const FisheyeShot shots[] = {
        {"190 degrees, circle past the photograph", 600, 400, 95 * kPi / 180, true, 1.25},
        {"180 degrees", 480, 360, kHalfPi, false, 0.97},
    };
    for (const FisheyeShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        Ref<Panorama> p = ConvertFisheyeShot(shot);
        ASSERT_TRUE(p);
        const Reach reach = CheckGrid(shot.name, p.get(), 192, 144, {1.0, 0.1});
        // Still free to look around: well to each side and up and down.
        EXPECT_GT(reach.azimuth, 0.6);
        EXPECT_GT(reach.elevation, 0.4);
    }
}

TEST(ViewFit, PicturesAboveOrBelowTheHorizonShowNoCornerWedges) {
    struct Case {
        const char* name;
        double right, left, above, below;
    };
    const Case cases[] = {
        {"full circle above the horizon", 0, 0, 0.9, 0.2},
        {"full circle below the horizon", 0, 0, -0.1, -0.8},
        {"half circle above the horizon", 3 * kHalfPi, kHalfPi, 1.2, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanoramaView rec;
        rec.dAngleRight = c.right;
        rec.dAngleLeft = c.left;
        rec.dAngleAbove = c.above;
        rec.dAngleBelow = c.below;
        Ref<Panorama> p = MakeCodedPanorama(900, 300, rec);
        // The player's first zoom (90° across) and a narrow one.
        const Reach reach = CheckGrid(c.name, p.get(), 192, 144, {std::tan(kPi / 8) / std::tan(kPi / 4), 2.0});
        EXPECT_GT(reach.elevation, 0.1);  // zoomed in, the view still tilts
    }
}
