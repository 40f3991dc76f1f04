// ombrina lenses: the lens information files beside the program, in the dialog's list order.
#include "cli_args.h"
#include "cli_common.h"
#include "commands.h"

#include "kestrin_profiles.h"
#include "lens_choice.h"
#include "lens_settings.h"

#include <cstdio>

namespace {

const char* KindText(const LensInfo& lens) {
    if (lens.dontConvert) return "already a panorama (taken as it is)";
    switch (lens.viewType) {
    case 0: return "ordinary photograph";
    case 1:
    case 2: return "fisheye";
    case 3: return "round 360-degree lens";
    default: return "unknown kind";
    }
}

}  // namespace

int RunLenses(int argc, char** argv) {
    CliArgs args({}, {"filters", "help"});
    std::string error;
    if (!args.Parse(argc, argv, 2, error)) {
        Complain(error);
        return 2;
    }
    if (args.Has("help")) {
        std::printf("usage: ombrina lenses [--filters]\n"
                    "  The lens information files beside the program, in the lens-file dialog's order: their\n"
                    "  kind, file and name (give the file or the beginning of the name to convert --lens).\n"
                    "  --filters   also the picture-quality filter profiles (convert --filter)\n");
        return 0;
    }
    const std::string folder = LensFolder();
    std::vector<std::string> problems;
    const std::vector<LensInfo> lenses = ListLensInfoFiles(folder, &problems);
    // A lens file that cannot be used is left out of the list; say why, so that it is not a mystery.
    for (const std::string& problem : problems) Complain(problem + " (not listed)");
    if (lenses.empty()) std::printf("no lens information files in %s\n", folder.c_str());
    for (const LensInfo& lens : lenses) {
        // The short name is what --lens takes, wherever the lenses are installed.
        std::printf("kind %d  %-36s %-28s %s\n", lens.viewType, KindText(lens), LensShortName(lens).c_str(),
                    lens.name.c_str());
    }
    if (args.Has("filters")) {
        corvato::InitKestrinProfiles();
        std::printf("\nfilter profiles (--filter):\n");
        for (int i = 0; i < corvato::kKestrinProfileCount; ++i)
            if (const corvato::KestrinProfile* p = corvato::KestrinProfileAt(i))
                std::printf("  %2d  %s\n", i, p->name);
    }
    return 0;
}
