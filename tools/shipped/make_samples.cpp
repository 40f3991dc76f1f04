// ombrina-samples LENS_FOLDER SAMPLE_FOLDER: renders the sample photographs, one for each shipped
// lens. Each lens is taken from its lens information file and placed from its defaults file exactly
// as the converter and the dialog place it, so every sample converts cleanly with its own lens.
#include "shipped_lenses.h"

#include "lens/fisheye_lens.h"
#include "lens_shots.h"
#include "photo_conversion.h"
#include "lens/round_lens.h"
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The lens record the dialog makes for a photograph of the sample's size.
bool PlacedLens(const std::string& lensPath, int width, int height, corvato::LensPhotoState& state) {
    LensInfo info;
    std::string error;
    auto blank = Ref<Bitmap24>::Adopt(CreateBitmap24());
    // The lens is placed on an empty bitmap of the sample's size, so the placement matches what a
    // real photo of that size would get.
    if (!ReadLensInfo(lensPath, info, error) || !blank || blank->Create(width, height) == 0) return false;
    // viewType 3 is the round lens; every other type that reaches here goes through the fisheye
    // path.
    const LensKind kind = info.viewType == 3 ? LensKind::Round : LensKind::Fisheye;
    const LensPlacement placement = corvato::DialogPlacement(LoadLensDefaults(lensPath), width, height, kind);
    if (!corvato::TakePhotoIn(blank.get(), info, placement, corvato::SizeLimits{}, state, error)) {
        std::fprintf(stderr, "ombrina-samples: %s\n", error.c_str());
        return false;
    }
    // Success also needs TakePhotoIn to have left a lens in state, because RenderSample
    // dereferences it right after.
    return static_cast<bool>(state.lens);
}

// An ordinary photograph: a pinhole camera with a 60° horizontal field looking south-east.
Ref<Bitmap24> PerspectiveSample(int width, int height) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || picture->Create(width, height) == 0) return {};
    // Half the width over tan 30° gives a 60° horizontal field; width 1600 gives a focal length of
    // about 1385.6 pixels.
    const double focal = (width / 2.0) / std::tan(kScenePi / 6);
    // A yaw of 1.25π lies between south (π) and east (1.5π). The pitch tilts the camera 0.05 rad
    // up, so the centre pixel looks at elevation 0.05.
    const double yaw = 1.25 * kScenePi, pitch = 0.05;
    auto render = [&](int rowBegin, int rowEnd) {
        for (int row = rowBegin; row < rowEnd; ++row) {
            std::uint8_t* out = picture->GetRows()[row];
            for (int col = 0; col < width; ++col) {
                double b = 0, g = 0, r = 0;
                // Each pixel takes four samples, at offsets 0.25 and 0.75 in each direction, and
                // they are averaged below.
                for (int sy = 0; sy < 2; ++sy)
                    for (int sx = 0; sx < 2; ++sx) {
                        const double x = col + 0.25 + 0.5 * sx - width / 2.0;
                        const double y = row + 0.25 + 0.5 * sy - height / 2.0;  // upward
                        const double forward = focal * std::cos(pitch) - y * std::sin(pitch);
                        const double up = focal * std::sin(pitch) + y * std::cos(pitch);
                        // Azimuth grows to the left, as in the panoramas.
                        const double azimuth = yaw - std::atan2(x, forward);
                        const double elevation = std::atan2(up, std::hypot(x, forward));
                        // The azimuth lies between 0.25π and 2.25π, so adding two turns before
                        // fmod brings it into [0, 2π) with no negative case.
                        const SceneColour c = SceneAt(std::fmod(azimuth + 2 * kTwoPi, kTwoPi), elevation);
                        b += c.blue, g += c.green, r += c.red;
                    }
                out[col * 3] = static_cast<std::uint8_t>(std::clamp(b / 4, 0.0, 255.0));
                out[col * 3 + 1] = static_cast<std::uint8_t>(std::clamp(g / 4, 0.0, 255.0));
                out[col * 3 + 2] = static_cast<std::uint8_t>(std::clamp(r / 4, 0.0, 255.0));
            }
        }
    };
    // hardware_concurrency may report 0, so at least one thread always runs.
    const int threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    // Splitting the rows at height·t/threads gives contiguous bands that cover every row exactly
    // once, so the threads write disjoint rows of the shared picture.
    for (int t = 0; t < threads; ++t) pool.emplace_back(render, height * t / threads, height * (t + 1) / threads);
    for (std::thread& t : pool) t.join();
    return picture;
}

Ref<Bitmap24> RenderSample(const ShippedLens& lens, const std::string& lensFolder) {
    // viewType 0 gets a pinhole view, and a lens marked dontConvert gets an already converted
    // equirectangular picture; neither of these reads the lens files.
    if (lens.viewType == 0) return PerspectiveSample(lens.sampleWidth, lens.sampleHeight);
    if (lens.dontConvert) return RenderEquirect(lens.sampleWidth, lens.sampleHeight);
    corvato::LensPhotoState state;
    if (!PlacedLens(lensFolder + "/" + lens.file, lens.sampleWidth, lens.sampleHeight, state)) return {};
    // The runtime type of the placed lens picks the renderer, so the sample follows the lens the
    // dialog would build.
    if (state.lens->IsKindOf(kTypeRoundLens))
        return RenderRoundPhoto(ConversionRecordOf(static_cast<const RoundLens&>(*state.lens)), lens.sampleWidth,
                                lens.sampleHeight);
    return RenderFisheyePhoto(ConversionRecordOf(static_cast<const FisheyeLens&>(*state.lens)), lens.sampleWidth,
                              lens.sampleHeight);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ombrina-samples LENS_FOLDER SAMPLE_FOLDER\n");
        return 2;
    }
    const std::string lensFolder = argv[1], sampleFolder = argv[2];
    // The first lens that fails stops the run with status 1, and the samples already saved stay on
    // disk.
    for (const ShippedLens& lens : kShippedLenses) {
        Ref<Bitmap24> photo = RenderSample(lens, lensFolder);
        const std::string path = sampleFolder + "/" + lens.sampleFile;
        // A zero from SetQuality counts as failure, while Save reports failure as a nonzero code.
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
