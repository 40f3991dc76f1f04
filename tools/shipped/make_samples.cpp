// ombrina-samples FOLDER: renders the sample photographs, one for each shipped lens, with the lens
// circle exactly where the lens's defaults file places it.
#include "shipped_lenses.h"

#include "lens_settings.h"
#include "lens_shots.h"
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

LensSettings SettingsOf(const ShippedLens& lens) {
    LensSettings s;
    s.centerX = lens.centerX;
    s.centerY = lens.centerY;
    s.innerRadius = lens.innerRadius;
    s.outerRadius = lens.outerRadius;
    return s;
}

Ref<Bitmap24> RoundSample(const ShippedLens& lens, LensCurve& curve) {
    const LensPlacement p = PlaceLens(SettingsOf(lens), lens.sampleWidth, lens.sampleHeight, LensKind::Round);
    RoundLensConversion c;
    c.ptCenterX = p.centerX;
    c.ptCenterY = p.centerY;
    c.nRadiusInner = p.radiusInner;
    c.nRadiusOuter = p.radiusOuter;
    c.dAngleNorthDirection = p.northDirection;
    c.dAngleAbove = lens.angleAbove;
    c.dAngleBelow = lens.angleBelow;
    c.profile.curve = &curve;
    c.profile.dRadiusRatio = lens.radiusRatio;
    c.profile.dAngleAbove = lens.angleAbove;
    c.profile.dAngleBelow = lens.angleBelow;
    return RenderRoundPhoto(c, lens.sampleWidth, lens.sampleHeight);
}

Ref<Bitmap24> FisheyeSample(const ShippedLens& lens, LensCurve& curve) {
    const LensPlacement p = PlaceLens(SettingsOf(lens), lens.sampleWidth, lens.sampleHeight, LensKind::Fisheye);
    const double theta = lens.angleAbove;
    FisheyeLensConversion c;
    c.ptCenterX = p.centerX;
    c.ptCenterY = p.centerY;
    c.nRadiusOuter = p.radiusOuter;
    c.dAngleRight = kTwoPi - theta;
    c.dAngleLeft = theta;
    c.dAngleAbove = std::min(theta, kTwoPi / 4);
    c.dAngleBelow = -c.dAngleAbove;
    c.profile.curve = &curve;
    c.profile.curveInUse = lens.equisolidCurve;
    c.profile.dAngleAbove = theta;
    ShippedCurve(lens, c.profile.dCurveArray);
    return RenderFisheyePhoto(c, lens.sampleWidth, lens.sampleHeight);
}

// An ordinary photograph: a pinhole camera with a 60° horizontal field looking south-east.
Ref<Bitmap24> PerspectiveSample(int width, int height) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || picture->Create(width, height) == 0) return {};
    const double focal = (width / 2.0) / std::tan(kScenePi / 6);
    const double yaw = 1.25 * kScenePi, pitch = 0.05;
    auto render = [&](int rowBegin, int rowEnd) {
        for (int row = rowBegin; row < rowEnd; ++row) {
            std::uint8_t* out = picture->GetRows()[row];
            for (int col = 0; col < width; ++col) {
                double b = 0, g = 0, r = 0;
                for (int sy = 0; sy < 2; ++sy)
                    for (int sx = 0; sx < 2; ++sx) {
                        const double x = col + 0.25 + 0.5 * sx - width / 2.0;
                        const double y = row + 0.25 + 0.5 * sy - height / 2.0;  // upward
                        // Camera frame: forward, right, up, turned by pitch then yaw.
                        const double fy = focal * std::cos(pitch) - y * std::sin(pitch);
                        const double up = focal * std::sin(pitch) + y * std::cos(pitch);
                        // Azimuth falls to the right in the panorama's convention.
                        const double azimuth = yaw - std::atan2(x, fy);
                        const double elevation = std::atan2(up, std::hypot(x, fy));
                        const SceneColour c = SceneAt(std::fmod(azimuth + 2 * kTwoPi, kTwoPi), elevation);
                        b += c.blue, g += c.green, r += c.red;
                    }
                out[col * 3] = static_cast<std::uint8_t>(std::clamp(b / 4, 0.0, 255.0));
                out[col * 3 + 1] = static_cast<std::uint8_t>(std::clamp(g / 4, 0.0, 255.0));
                out[col * 3 + 2] = static_cast<std::uint8_t>(std::clamp(r / 4, 0.0, 255.0));
            }
        }
    };
    const int threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(render, height * t / threads, height * (t + 1) / threads);
    for (std::thread& t : pool) t.join();
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ombrina-samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const ShippedLens& lens : kShippedLenses) {
        double knots[kCurvePoints], values[kCurvePoints];
        DefaultCurveKnots(knots);
        ShippedCurve(lens, values);
        LensCurve curve;
        curve.Build(knots, values, kCurvePoints);
        Ref<Bitmap24> photo;
        if (lens.viewType == 0)
            photo = PerspectiveSample(lens.sampleWidth, lens.sampleHeight);
        else if (lens.dontConvert)
            photo = RenderEquirect(lens.sampleWidth, lens.sampleHeight);
        else if (lens.viewType == 3)
            photo = RoundSample(lens, curve);
        else
            photo = FisheyeSample(lens, curve);
        const std::string path = folder + "/" + lens.sampleFile;
        if (!photo || photo->SetQuality(92) == 0) {
            std::fprintf(stderr, "ombrina-samples: cannot render %s\n", path.c_str());
            return 1;
        }
        photo->SetFileName(path.c_str());
        if (const int code = photo->Save()) {
            std::fprintf(stderr, "ombrina-samples: cannot write %s (error %d)\n", path.c_str(), code);
            return 1;
        }
    }
    return 0;
}
