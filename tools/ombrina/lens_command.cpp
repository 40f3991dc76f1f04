// ombrina lens new: a lens information file and its defaults for a user's own lens, made by the same
// writer as the shipped ones, so that nobody has to write the XML by hand.
#include "cli_args.h"
#include "cli_common.h"
#include "commands.h"

#include "lens/lens_profile.h"
#include "lens_info_file.h"
#include "lens_settings.h"
#include "shipped_lenses.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double kDegree = kShippedPi / 180;
// The reader takes at most this many bytes of a name; a longer one would come back cut.
constexpr std::size_t kLongestName = LensProfile::kLensNameReadSize - 1;
// Outer radii are fractions of half the photograph's shorter side; a circle this much larger than the
// photograph leaves only a sliver of the picture inside it.
constexpr double kLargestOuterRadius = 5.0;
// The defaults file keeps four decimals; a smaller radius, or a thinner ring, would read back as none.
constexpr double kLeastRadius = 0.01;

void PrintLensUsage() {
    std::printf(
        "usage: ombrina lens new -o FILE.ivl --name NAME --fisheye --fov DEG [--projection P] [options]\n"
        "       ombrina lens new -o FILE.ivl --name NAME --round --above DEG --below DEG [--mirror] [options]\n"
        "  Writes a lens information file and its defaults FILE.ini beside it, ready for\n"
        "  'ombrina convert --lens FILE.ivl' (or for the lens list, when placed beside the program).\n"
        "  --name NAME            the name shown in the lens list (at most 255 bytes)\n"
        "  --fisheye              a fisheye lens: a disc around its axis\n"
        "  --fov DEG              the angle the image circle spans across, through the axis\n"
        "                         (more than 180 when the lens sees behind itself; at most 360)\n"
        "  --projection P         equidistant (default), equisolid, stereographic (below 360)\n"
        "                         or orthographic (at most 180): how the angle becomes the radius\n"
        "  --round                a round 360-degree lens: a ring around the centre\n"
        "  --above DEG            elevation on the inner radius (-90 … 90)\n"
        "  --below DEG            elevation on the outer radius, below --above (-90 … 90)\n"
        "  --mirror               the lower elevation lies on the inner radius instead\n"
        "  --outer F              default outer radius: F × half the photograph's shorter side\n"
        "                         (default 1; more than 1 when the circle runs off the photograph)\n"
        "  --inner F              default inner radius of a round lens, below --outer (default 0.3)\n"
        "  --force                replace FILE.ivl and FILE.ini when they exist\n");
}

struct Projection { const char* word; LensProjection projection; double largestFov; bool fovReachable; };
constexpr Projection kProjections[] = {
    {"equidistant", LensProjection::Equidistant, 360, true},
    {"equisolid", LensProjection::Equisolid, 360, true},
    // tan(θ/2) runs off to infinity at θ = 180°: the rim itself is never reached.
    {"stereographic", LensProjection::Stereographic, 360, false},
    // sin θ turns back after 90°: beyond it two angles would share one radius.
    {"orthographic", LensProjection::Orthographic, 180, true},
};

// Whether `text` is well-formed UTF-8 without control characters: the name is stored as XML text.
bool IsPlainText(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                                 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || (lead < 0x80 && (lead < 0x20 || lead == 0x7F)) || lead == 0xC0 || lead == 0xC1 ||
            lead > 0xF4 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// A number option in its range; false with a message naming the option otherwise.
bool NumberOption(const CliArgs& args, const char* name, double low, double high, double& value, std::string& error,
                  const char* range) {
    const std::optional<std::string> text = args.Value(name);
    if (!text) return true;
    if (!ParseDouble(*text, value) || !std::isfinite(value)) {
        error = std::string("--") + name + " takes a number, not \"" + *text + "\"";
        return false;
    }
    if (value < low || value > high) {
        error = std::string("--") + name + " " + *text + " lies outside " + range;
        return false;
    }
    return true;
}

// Options that belong to the other kind of lens are refused rather than quietly ignored.
bool RefuseOptions(const CliArgs& args, std::initializer_list<const char*> names, const char* kind,
                   std::string& error) {
    for (const char* name : names)
        if (args.Has(name)) {
            error = std::string("--") + name + " does not apply to a " + kind;
            return false;
        }
    return true;
}

bool DescribeFisheye(const CliArgs& args, ShippedLens& lens, std::string& what, std::string& error) {
    if (!RefuseOptions(args, {"above", "below", "mirror", "inner"}, "fisheye lens", error)) return false;
    if (!args.Value("fov")) {
        error = "a fisheye lens needs --fov DEG, the angle its image circle spans";
        return false;
    }
    const Projection* projection = &kProjections[0];
    if (const std::optional<std::string> word = args.Value("projection")) {
        projection = nullptr;
        for (const Projection& p : kProjections)
            if (*word == p.word) projection = &p;
        if (projection == nullptr) {
            error = "--projection takes equidistant, equisolid, stereographic or orthographic, not \"" + *word + "\"";
            return false;
        }
    }
    // The profile keeps the rim angle, half the field of view, between the least span a lens may
    // cover and a half turn.
    const double leastFov = std::ceil(2 * kLeastLensSpan / kDegree * 100) / 100;
    double fov = 0;
    char range[96];
    std::snprintf(range, sizeof range, "%.2f … %g degrees%s for the %s projection", leastFov, projection->largestFov,
                  projection->fovReachable ? "" : " (the end excluded)", projection->word);
    if (!NumberOption(args, "fov", leastFov, projection->largestFov, fov, error, range)) return false;
    if (!projection->fovReachable && fov >= projection->largestFov) {
        error = "--fov " + *args.Value("fov") + " lies outside " + range;
        return false;
    }
    double outer = 1.0;
    if (!NumberOption(args, "outer", kLeastRadius, kLargestOuterRadius, outer, error, "0.01 … 5")) return false;
    lens.viewType = 1;
    lens.angleAbove = fov / 2 * kDegree;
    lens.projection = projection->projection;
    lens.outerRadius = outer;
    char text[128];
    std::snprintf(text, sizeof text, "fisheye, %g degrees, %s", fov, projection->word);
    what = text;
    return true;
}

bool DescribeRound(const CliArgs& args, ShippedLens& lens, std::string& what, std::string& error) {
    if (!RefuseOptions(args, {"fov", "projection"}, "round lens", error)) return false;
    if (!args.Value("above") || !args.Value("below")) {
        error = "a round lens needs --above DEG and --below DEG, the elevations on its two radii";
        return false;
    }
    double above = 0, below = 0, outer = 1.0, inner = 0.3;
    if (!NumberOption(args, "above", -90, 90, above, error, "-90 … 90 degrees") ||
        !NumberOption(args, "below", -90, 90, below, error, "-90 … 90 degrees") ||
        !NumberOption(args, "outer", kLeastRadius, kLargestOuterRadius, outer, error, "0.01 … 5") ||
        !NumberOption(args, "inner", 0, kLargestOuterRadius, inner, error, "0 … 5"))
        return false;
    if (above - below < kLeastLensSpan / kDegree) {
        error = "--above (" + *args.Value("above") + ") must lie above --below (" + *args.Value("below") +
                ") by at least " + Degrees(kLeastLensSpan);
        return false;
    }
    if (outer - inner < kLeastRadius) {
        error = "--inner must be smaller than --outer by at least 0.01";
        return false;
    }
    lens.viewType = 3;
    lens.angleAbove = above * kDegree;
    lens.angleBelow = below * kDegree;
    lens.mirror = args.Has("mirror");
    lens.radiusRatio = inner / outer;
    lens.innerRadius = inner;
    lens.outerRadius = outer;
    char text[128];
    std::snprintf(text, sizeof text, "round, %g … %g degrees%s", below, above, lens.mirror ? ", mirrored" : "");
    what = text;
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;  // a dangling link is there too: writing would follow it
}

int RunLensNew(int argc, char** argv) {
    CliArgs args({"output", "name", "fov", "projection", "above", "below", "outer", "inner"},
                 {"fisheye", "round", "mirror", "force", "help"});
    std::string error;
    if (!args.Parse(argc, argv, 3, error)) {
        Complain(error);
        return 2;
    }
    if (args.Has("help")) {
        PrintLensUsage();
        return 0;
    }
    if (!args.Positional().empty()) {
        Complain("unexpected argument \"" + args.Positional().front() + "\"");
        return 2;
    }
    const std::optional<std::string> output = args.Value("output");
    // The lens list takes the extension in any case; the defaults file is found by replacing it.
    if (!output || output->size() <= 4 || strcasecmp(output->c_str() + output->size() - 4, ".ivl") != 0) {
        Complain("-o must name the lens information file to write, ending in .ivl");
        return 2;
    }
    const std::optional<std::string> name = args.Value("name");
    if (!name || name->empty()) {
        Complain("--name NAME is needed: the name the lens list shows");
        return 2;
    }
    if (name->size() > kLongestName || !IsPlainText(*name)) {
        Complain("--name must be plain UTF-8 text without control characters, at most " +
                 std::to_string(kLongestName) + " bytes");
        return 2;
    }
    if (args.Has("fisheye") == args.Has("round")) {
        Complain("say which kind of lens: --fisheye or --round");
        return 2;
    }

    ShippedLens lens{nullptr, name->c_str(), 0, false, 0, 0, 0, LensProjection::Equidistant, false,
                     0.5, 0.5, 0.0, 1.0, nullptr, 0, 0};
    std::string what;
    if (!(args.Has("fisheye") ? DescribeFisheye(args, lens, what, error) : DescribeRound(args, lens, what, error))) {
        Complain(error);
        return 2;
    }

    const std::string ivl = *output;
    const std::string ini = LensDefaultsPath(ivl);
    const bool ivlExisted = Exists(ivl);
    if (!args.Has("force")) {
        for (const std::string& path : {ivl, ini})
            if (Exists(path)) {
                Complain(path + " exists; give --force to replace it");
                return 1;
            }
    }
    if (const int code = SaveLensInformationFile(lens, ivl)) {
        Complain("cannot write " + ivl + ": " + FileErrorText(ivl, code));
        return 1;
    }
    if (const int code = SaveLensDefaultsFile(lens, ini)) {
        // A lens file without its defaults would be placed on photographs by the built-in ones; take
        // back the one this run made rather than leave half a lens behind.
        if (!ivlExisted) ::unlink(ivl.c_str());
        Complain("cannot write " + ini + ": " + FileErrorText(ini, code) +
                 (ivlExisted ? " (" + ivl + " was replaced)" : ""));
        return 1;
    }
    // Read back as every program will read it, so that a file no program takes is never reported done.
    LensInfo info;
    if (!ReadLensInfo(ivl, info, error)) {
        Complain(error);
        return 1;
    }
    std::printf("wrote %s (%s) and %s\n", ivl.c_str(), what.c_str(), ini.c_str());
    return 0;
}

}  // namespace

int RunLens(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[2]) == "new") return RunLensNew(argc, argv);
    if (argc >= 3 && (std::string(argv[2]) == "--help" || std::string(argv[2]) == "-h")) {
        PrintLensUsage();
        return 0;
    }
    Complain(argc < 3 ? "lens needs a subcommand: new" : "unknown lens subcommand \"" + std::string(argv[2]) + "\"");
    PrintLensUsage();
    return 2;
}
