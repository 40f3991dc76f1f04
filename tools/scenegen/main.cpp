// ombrina-scene: renders the test scene as an equirectangular panorama or as a lens photograph
// (with the panorama its conversion should give), as BMP files.
#include "lens_shots.h"
#include "picture_checks.h"
#include "shot_presets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: ombrina-scene equirect|round|fisheye OUT.bmp [options]\n"
                 "  --size WxH         picture size (equirect 4096x2048, round 4000x3000, fisheye 3000x3000)\n"
                 "  --supersample N    points per pixel side (default 3)\n"
                 "  --truth FILE.bmp   also write the panorama the conversion should give (round, fisheye)\n"
                 "  --curve straight|bulging   lens curve (default straight)\n"
                 "  --mirror           round: mirrored profile\n"
                 "  --rim ANGLE        fisheye: angle from the axis at the image circle (default 1.5708)\n"
                 "  --radius F         fisheye: circle radius as a fraction of half the smaller side (default 1)\n");
}

// Accepts only two positive integers up to 20000 joined by x, such as 4000x3000; on failure w and
// h may already hold partial values.
bool ParseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 20000 && h <= 20000;
}

}  // namespace

int main(int argc, char** argv) {
    // Kind and output path are positional and required; exit code 2 marks any usage error, 1 a
    // failed render or write.
    if (argc < 3) {
        Usage();
        return 2;
    }
    const std::string kind = argv[1], out = argv[2];
    // A size left at zero takes the default of the chosen kind below.
    int w = 0, h = 0;
    RenderOptions options;
    std::string truthPath;
    CurveShape shape = CurveShape::kStraight;
    bool mirror = false;
    // The default rim of π/2 puts the image circle 90° from the axis.
    double rim = 1.5707963267948966, radius = 1.0;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // --mirror is the only option without a value, so it is checked before a value is
        // required.
        if (arg == "--mirror") {
            mirror = true;
            continue;
        }
        if (value == nullptr) {
            Usage();
            return 2;
        }
        // Every other option consumes the following argument.
        ++i;
        // An unreadable --size matches nothing in the chain below and ends in the usage message.
        if (arg == "--size" && ParseSize(value, w, h)) continue;
        // Values are parsed without checks here; atoi and strtod give 0 for text that is not a
        // number, which the range test after the loop rejects.
        if (arg == "--supersample") options.supersample = std::atoi(value);
        else if (arg == "--truth") truthPath = value;
        else if (arg == "--curve" && std::strcmp(value, "straight") == 0) shape = CurveShape::kStraight;
        else if (arg == "--curve" && std::strcmp(value, "bulging") == 0) shape = CurveShape::kBulging;
        else if (arg == "--rim") rim = std::strtod(value, nullptr);
        else if (arg == "--radius") radius = std::strtod(value, nullptr);
        else {
            Usage();
            return 2;
        }
    }
    // The negated comparisons also reject NaN from strtod.
    if (options.supersample < 1 || options.supersample > 16 || !(rim > 0 && rim < 3.2) || !(radius > 0 && radius < 4)) {
        Usage();
        return 2;
    }

    Ref<Bitmap24> picture, truth;
    // Options that do not apply to the chosen kind are accepted and ignored.
    if (kind == "equirect") {
        picture = RenderEquirect(w ? w : 4096, h ? h : 2048, options);
    } else if (kind == "round") {
        auto shot = MakeRoundShot(w ? w : 4000, h ? h : 3000, shape, mirror);
        // A preset that cannot be made exits with 1 and prints nothing.
        if (!shot) return 1;
        picture = RenderRoundPhoto(shot->lens, shot->photoWidth, shot->photoHeight, options);
        if (!truthPath.empty()) {
            // The truth takes the panorama size computed for this lens and photo with default ({})
            // options.
            const PanoramaSize size = GetRoundPanoramaSize(shot->lens, shot->photoWidth, shot->photoHeight, {});
            truth = RenderRoundTruth(shot->lens, size.width, size.height, options);
        }
    } else if (kind == "fisheye") {
        auto shot = MakeFisheyeShot(w ? w : 3000, h ? h : 3000, shape, rim, radius);
        if (!shot) return 1;
        picture = RenderFisheyePhoto(shot->lens, shot->photoWidth, shot->photoHeight, options);
        if (!truthPath.empty()) {
            const PanoramaSize size = GetFisheyePanoramaSize(shot->lens, shot->photoWidth, shot->photoHeight, {});
            truth = RenderFisheyeTruth(shot->lens, size.width, size.height, options);
        }
    } else {
        Usage();
        return 2;
    }
    if (!picture || !WriteBmpFile(*picture, out)) {
        std::fprintf(stderr, "ombrina-scene: cannot render or write %s\n", out.c_str());
        return 1;
    }
    // The truth is written only after the photo has been written; either failure exits with 1.
    if (!truthPath.empty() && (!truth || !WriteBmpFile(*truth, truthPath))) {
        std::fprintf(stderr, "ombrina-scene: cannot render or write %s\n", truthPath.c_str());
        return 1;
    }
    return 0;
}
