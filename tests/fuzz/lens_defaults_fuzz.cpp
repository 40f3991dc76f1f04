// Feeds arbitrary bytes as a lens's ".ini" defaults file and places the lens circle from it on a few
// photograph sizes for every lens kind, then takes the placement back, as the dialog does.
#include "fuzz_support.h"
#include "lens_settings.h"

#include <cstddef>
#include <cstdint>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string ini = fuzz::WriteScratch(data, size, ".ini");
    if (ini.empty()) return 0;
    const std::string lensFile = ini.substr(0, ini.size() - 4) + ".ivl";
    const LensSettings settings = LoadLensDefaults(lensFile);
    struct Size { int width, height; };
    for (const Size& photo : {Size{1, 1}, Size{640, 480}, Size{6000, 6000}})
        for (LensKind kind : {LensKind::Ordinary, LensKind::Fisheye, LensKind::FisheyeAlt, LensKind::Round}) {
            const LensPlacement placement = PlaceLens(settings, photo.width, photo.height, kind);
            const LensSettings back = CaptureLensSettings(placement, photo.width, photo.height, kind, settings);
            std::uint8_t stored[kLensSettingsBytes];
            const auto encoded = EncodeLensSettings(back);
            std::copy(encoded.begin(), encoded.end(), stored);
            LensSettings decoded;
            if (!DecodeLensSettings(stored, sizeof stored, decoded)) __builtin_trap();  // what we store, we read
        }
    return 0;
}
