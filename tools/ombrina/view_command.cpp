// ombrina view: a perspective view of a panorama picture (or the whole panorama as a wide strip, or
// as a little planet), drawn as the viewers draw it.
#include "cli_args.h"
#include "cli_common.h"
#include "commands.h"

#include "record/first_view.h"
#include "record/panorama.h"
#include "record/picture_panorama.h"
#include "view/planet_view.h"
#include "view/view_renderer.h"
#include "view/wide_view.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Radians per degree. The view takes angles in radians, while the options and the printed line use
// degrees.
constexpr double kDegree = 3.141592653589793 / 180.0;

// mode is set to bilinear first, so it holds the default when --sample is not given. Any other
// word is a command mistake.
bool ParseSample(const CliArgs& args, int& mode, std::string& error) {
    mode = kSampleBilinear;
    if (auto v = args.Value("sample")) {
        if (*v == "nearest") mode = kSampleNearest;
        else if (*v == "bilinear") mode = kSampleBilinear;
        else if (*v == "vertical") mode = kSampleVerticalLinear;
        else {
            error = "--sample takes nearest, bilinear or vertical";
            return false;
        }
    }
    return true;
}

// Leaves w and h untouched when --size is absent, which keeps the defaults the caller chose for
// the view, wide strip or planet. "1280.5x720" is refused by the floor test.
bool ParseSize(const CliArgs& args, int& w, int& h, std::string& error) {
    if (auto v = args.Value("size")) {
        double dw, dh;
        if (!ParsePair(*v, 'x', dw, dh) || dw < 16 || dh < 16 || dw > 16384 || dh > 16384 || dw != std::floor(dw) ||
            dh != std::floor(dh)) {
            error = "--size takes WxH, each side 16 to 16384 pixels";
            return false;
        }
        w = static_cast<int>(dw);
        h = static_cast<int>(dh);
    }
    return true;
}

// A compass bearing (clockwise from north, as a person gives it) as the panorama's azimuth, which
// grows counter-clockwise (to the left); and back.
double AzimuthOfBearing(double degrees) {
    // Worked example: bearing 90 (east) gives −π/2, fmod keeps −π/2, and adding 2π gives 3π/2,
    // that is 270° of azimuth, a quarter turn to the right.
    double a = std::fmod(-degrees * kDegree, 2 * 3.141592653589793);
    return a < 0 ? a + 2 * 3.141592653589793 : a;
}
double BearingOfAzimuth(double azimuth) {
    // Worked example: azimuth 3π/2 gives −270, fmod keeps −270, and adding 360 gives bearing 90.
    // Azimuth 0 gives −0.0, which b < 0 does not catch, so the line below turns it into 0.
    double b = std::fmod(-azimuth / kDegree, 360.0);
    b = b < 0 ? b + 360.0 : b;
    return b == 0 ? 0.0 : b;  // no "-0.0"
}

// Chooses the message for a picture that yielded no panorama. A damaged record comes first, then a
// picture that is not 2:1. Out of memory is left for a 2:1 picture whose record is not reported
// damaged.
std::string RefusalText(const std::string& path, PictureRecord how, const Bitmap24& picture) {
    if (how == PictureRecord::kUnreadable) return path + ": the panorama record in this picture is damaged";
    if (!IsTwoToOne(picture.Width(), picture.Height()))
        return path + ": no panorama record in this picture, and at " + std::to_string(picture.Width()) + "×" +
               std::to_string(picture.Height()) +
               " it is not a 2:1 equirectangular picture either (those are shown as the whole sphere); "
               "a lens photograph becomes a panorama with 'ombrina convert'";
    return path + ": out of memory";
}

}  // namespace

// Returns 2 for mistakes in the command, 1 when the picture cannot be loaded, shown or saved, and
// 0 after writing the picture.
int RunView(int argc, char** argv) {
    CliArgs args({"output", "size", "azimuth", "bearing", "elevation", "zoom", "sample", "quality"}, {"wide", "planet", "help"});
    std::string error;
    // Options are read from argv index 2, past the program and the command.
    if (!args.Parse(argc, argv, 2, error)) {
        Complain(error);
        return 2;
    }
    // Exactly one PANORAMA and an -o are required. Usage is printed for either mistake, but only
    // an explicit --help exits with 0.
    if (args.Has("help") || args.Positional().size() != 1 || !args.Value("output")) {
        std::printf(
            "usage: ombrina view PANORAMA -o OUT [--size WxH] [--azimuth DEG | --bearing DEG] [--elevation DEG]\n"
            "                    [--zoom Z] [--wide | --planet] [--sample nearest|bilinear|vertical] [--quality Q]\n"
            "  PANORAMA    a picture carrying its panorama record, or a plain 2:1 equirectangular picture\n"
            "              (shown as the whole sphere, its centre column forward)\n"
            "  --azimuth   the view centre's azimuth as the viewer's information panel shows it: it grows to\n"
            "              the left (90 looks a quarter turn left of 0)\n"
            "  --bearing   the view centre as a compass bearing instead: 0 north, 90 east\n"
            "              (default for both: the middle of the panorama, as the viewer starts)\n"
            "  --elevation degrees above the horizon (default 0)\n"
            "  --zoom      1 shows 45 degrees across; larger zooms in (default: the viewer's first view, 90\n"
            "              degrees across, or as little as the panorama allows)\n"
            "  --wide      the whole panorama as one wide strip instead of a perspective view\n"
            "  --planet    the little planet: the ground seen from above as a round planet, the nadir in the\n"
            "              middle and the horizon a circle around it (default size 1024x1024); --azimuth or\n"
            "              --bearing is the direction at the top of the picture, --zoom the horizon circle's\n"
            "              radius as a fraction of the picture's half-diagonal (0.02 to 50, default 0.5);\n"
            "              there is no --elevation\n"
            "  The view is kept inside what the panorama shows, as the viewers keep it.\n");
        return args.Has("help") ? 0 : 2;
    }
    int sample = 0, quality = 90;
    double azimuth = 0, bearing = 0, elevation = 0, zoom = 0;
    int w = 1280, h = 720;
    const bool planet = args.Has("planet");
    // These defaults are set before ParseSize, so that --size replaces them.
    if (args.Has("wide")) w = 2048, h = 512;
    if (planet) w = 1024, h = 1024;
    if (planet && args.Has("wide")) {
        Complain("--planet and --wide are two different pictures; give one of them");
        return 2;
    }
    if (planet && args.Has("elevation")) {
        Complain("--planet looks straight down and has no --elevation; turn it with --azimuth or --bearing");
        return 2;
    }
    if (!ParseSample(args, sample, error) || !ParseSize(args, w, h, error)) {
        Complain(error);
        return 2;
    }
    // Each option is checked against its range. The planet's zoom has its own limits, since there
    // it means the horizon circle's size.
    struct Number { const char* name; double* field; double low, high; };
    for (const Number& n : {Number{"azimuth", &azimuth, -3600, 3600}, Number{"bearing", &bearing, -3600, 3600},
                            Number{"elevation", &elevation, -90, 90},
                            planet ? Number{"zoom", &zoom, kPlanetMinimumZoom, kPlanetMaximumZoom}
                                   : Number{"zoom", &zoom, 0.01, 1000}}) {
        // An absent option leaves its field at 0, which is why a zoom of 0 later means "not
        // given".
        if (auto v = args.Value(n.name); v && (!ParseDouble(*v, *n.field) || *n.field < n.low || *n.field > n.high)) {
            Complain(std::string("--") + n.name + " takes a number from " + std::to_string(n.low) + " to " +
                     std::to_string(n.high));
            return 2;
        }
    }
    // Checked after the ranges, so an out-of-range value is reported before this conflict.
    if (args.Has("azimuth") && args.Has("bearing")) {
        Complain("--azimuth and --bearing both name the view's direction; give one of them");
        return 2;
    }
    if (auto v = args.Value("quality"); v && (!ParseInt(*v, quality) || quality < 0 || quality > 100)) {
        Complain("--quality takes a whole number from 0 to 100");
        return 2;
    }

    // Exactly one positional argument is guaranteed by the usage check above.
    const std::string path = args.Positional()[0];
    Ref<Bitmap24> picture;
    if (!LoadPicture(path, picture, error)) {
        Complain(error);
        return 1;
    }
    PictureRecord how = PictureRecord::kMissing;
    // how is filled in by the call and tells RefusalText which message fits when no panorama comes
    // back.
    auto panorama = Ref<Panorama>::Adopt(CreatePanoramaForPicture(picture.get(), how));
    if (!panorama) {
        Complain(RefusalText(path, how, *picture));
        return 1;
    }
    // Only a note on standard error; the view is still drawn and the status is not changed.
    if (how == PictureRecord::kAssumedSphere)
        std::fprintf(stderr, "ombrina: note: %s has no panorama record; as a 2:1 picture it is shown as the whole "
                     "sphere (360° × 180°) with its centre column forward (azimuth 0)\n", path.c_str());
    const std::string out = *args.Value("output");

    // The wide strip uses only the size and the sampling; it is drawn and saved without the
    // direction options.
    if (args.Has("wide")) {
        auto wide = Ref<WideView>::Adopt(CreateWideView(w, h, 1));
        if (!wide || !wide->AttachPanorama(panorama.get()) || !wide->Draw(sample)) {
            Complain(path + ": the panorama's record cannot be shown as a wide strip");
            return 1;
        }
        if (!SavePicture(*wide->GetStrip(0), out, quality, error)) {
            Complain(error);
            return 1;
        }
        std::printf("%s: %d×%d wide strip, elevation %s … %s\n", out.c_str(), w, h,
                    Degrees(wide->GetLowerElevation()).c_str(), Degrees(wide->GetUpperElevation()).c_str());
        return 0;
    }

    if (planet) {
        std::unique_ptr<PlanetView> view = CreatePlanetView(w, h);
        if (!view || !view->AttachPanorama(panorama.get())) {
            Complain(path + ": the panorama's record cannot be shown (its angles are not usable)");
            return 1;
        }
        // The planet's default zoom is its own constant, not the perspective view's first zoom.
        view->SetZoom(zoom > 0 ? zoom : kPlanetDefaultZoom);
        // An azimuth in degrees only needs converting to radians. A bearing is first turned into
        // an azimuth; with neither, the middle of the panorama's view is at the top.
        if (args.Has("azimuth")) view->SetTurn(azimuth * kDegree);
        else if (args.Has("bearing")) view->SetTurn(AzimuthOfBearing(bearing));
        else view->SetTurn(MiddleAzimuth(panorama->GetView()));
        if (!view->Draw(sample)) {
            Complain(path + ": the little planet could not be drawn");
            return 1;
        }
        if (!SavePicture(*view->GetTarget(), out, quality, error)) {
            Complain(error);
            return 1;
        }
        std::printf("%s: %d×%d little planet, azimuth %.1f° (bearing %.1f°) at the top, zoom %.3f, horizon "
                    "radius %.1f pixels\n",
                    out.c_str(), w, h, view->GetTurn() / kDegree, BearingOfAzimuth(view->GetTurn()), view->GetZoom(),
                    view->GetHorizonRadius());
        return 0;
    }

    auto view = Ref<ViewRenderer>::Adopt(CreateViewRenderer(w, h));
    if (!view || !view->AttachPanorama(panorama.get())) {
        Complain(path + ": the panorama's record cannot be shown (its angles are not usable)");
        return 1;
    }
    // In the order the viewer sets its first view, so that the defaults give the viewer's picture.
    view->SetZoom(zoom > 0 ? zoom : FirstViewZoom());
    // The same choice of direction as the planet's: azimuth, bearing, then the middle of the
    // panorama.
    if (args.Has("azimuth")) view->SetAzimuth(azimuth * kDegree);
    else if (args.Has("bearing")) view->SetAzimuth(AzimuthOfBearing(bearing));
    else view->SetAzimuth(MiddleAzimuth(panorama->GetView()));
    // Elevation defaults to 0, the horizon, and is set last, after zoom and azimuth.
    view->SetElevation(elevation * kDegree);
    if (!view->Draw(sample)) {
        Complain(path + ": the view could not be drawn");
        return 1;
    }
    if (!SavePicture(*view->GetTarget(), out, quality, error)) {
        Complain(error);
        return 1;
    }
    // The reported values are read back from the view rather than taken from the options, so the
    // line shows what the view holds after they were set.
    std::printf("%s: %d×%d view, azimuth %.1f° (bearing %.1f°), elevation %.1f°, zoom %.3f, field %.1f°×%.1f°\n",
                out.c_str(), w, h, view->GetAzimuth() / kDegree, BearingOfAzimuth(view->GetAzimuth()),
                view->GetElevation() / kDegree, view->GetZoom(),
                view->GetHorizontalFieldOfView() / kDegree, view->GetVerticalFieldOfView() / kDegree);
    return 0;
}
