// ombrina convert: lens photographs into panorama pictures, as the lens-file dialog converts them.
#include "cli_args.h"
#include "cli_common.h"
#include "commands.h"

#include "kestrin_profiles.h"
#include "lens/conversion_map_cache.h"
#include "lens/lens_conversion.h"
#include "lens_circle_detect.h"
#include "lens_circle_text.h"
#include "lens_fit.h"
#include "memory_budget.h"
#include "output_names.h"
#include "photo_conversion.h"
#include "photo_list.h"
#include "photo_sphere_xmp.h"
#include "picture_header.h"
#include "record/panorama.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct ConvertOptions {
    std::string lens;            // path or name prefix; empty: the first lens of the list
    std::optional<double> centerX, centerY, radius, inner, northDegrees;
    std::optional<int> maxSize, maxWidth;
    SampleMode sample = kSampleBilinear;
    int quality = 90;
    int filter = 0;
    int rotate = 0;
    std::string format = "jpg";
    bool force = false;  // convert photographs that are panoramas already
    bool detect = false; // look for the lens circle on each photograph
};

bool ParseFilter(const std::string& text, int& profile) {
    corvato::InitKestrinProfiles();
    if (ParseInt(text, profile)) return profile >= 0 && profile < corvato::kKestrinProfileCount;
    for (int i = 0; i < corvato::kKestrinProfileCount; ++i)
        if (const corvato::KestrinProfile* p = corvato::KestrinProfileAt(i); p && text == p->name) {
            profile = i;
            return true;
        }
    return false;
}

bool ReadOptions(const CliArgs& args, ConvertOptions& o, std::string& error) {
    auto number = [&](const char* name, std::optional<double>& field) {
        if (auto v = args.Value(name)) {
            double d;
            if (!ParseDouble(*v, d)) {
                error = std::string("--") + name + " takes a number, not \"" + *v + "\"";
                return false;
            }
            field = d;
        }
        return true;
    };
    auto integer = [&](const char* name, std::optional<int>& field, int low, int high) {
        if (auto v = args.Value(name)) {
            int n;
            if (!ParseInt(*v, n) || n < low || n > high) {
                error = std::string("--") + name + " takes a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high);
                return false;
            }
            field = n;
        }
        return true;
    };
    if (auto v = args.Value("lens")) o.lens = *v;
    if (auto v = args.Value("center")) {
        double x, y;
        if (!ParsePair(*v, ',', x, y)) {
            error = "--center takes X,Y in pixels";
            return false;
        }
        o.centerX = x;
        o.centerY = y;
    }
    if (!number("radius", o.radius) || !number("inner", o.inner) || !number("north", o.northDegrees)) return false;
    if (!integer("max-size", o.maxSize, 16, 8191) || !integer("max-width", o.maxWidth, 16, 8191)) return false;
    std::optional<int> quality, rotate;
    if (!integer("quality", quality, 0, 100) || !integer("rotate", rotate, -100, 100)) return false;
    if (quality) o.quality = *quality;
    if (rotate) o.rotate = *rotate;
    if (auto v = args.Value("sample")) {
        if (*v == "nearest") o.sample = kSampleNearest;
        else if (*v == "bilinear") o.sample = kSampleBilinear;
        else if (*v == "vertical") o.sample = kSampleVerticalLinear;
        else {
            error = "--sample takes nearest, bilinear or vertical";
            return false;
        }
    }
    if (auto v = args.Value("filter"); v && !ParseFilter(*v, o.filter)) {
        error = "--filter takes a profile number 0 … " + std::to_string(corvato::kKestrinProfileCount - 1) +
                " or a profile name (see 'ombrina lenses --filters')";
        return false;
    }
    if (auto v = args.Value("format")) {
        o.format = *v;
        if (o.format != "jpg" && o.format != "jpeg" && o.format != "bmp" && o.format != "png") {
            error = "--format takes jpg, bmp or png";
            return false;
        }
    }
    return true;
}

// The lens circle: the dialog's placement from the lens's defaults, or the circle found on the
// photograph, then what the user gave, in picture coordinates (origin top left, y down).
bool Placement(const ConvertOptions& o, const LensInfo& lens, int w, int h, const corvato::CircleDetection& found,
               LensPlacement& p, std::string& error) {
    const LensKind kind = lens.viewType == 3 ? LensKind::Round : LensKind::Fisheye;
    p = corvato::PlacementOfDetection(found, corvato::DialogPlacement(LoadLensDefaults(lens.path), w, h, kind));
    if (o.centerX) {
        if (*o.centerX < 0 || *o.centerX >= w || *o.centerY < 0 || *o.centerY >= h) {
            error = "--center lies outside the " + std::to_string(w) + "×" + std::to_string(h) + " photograph";
            return false;
        }
        p.centerX = static_cast<int>(*o.centerX);
        p.centerY = h - 1 - static_cast<int>(*o.centerY);
    }
    const double diagonal = std::sqrt(double(w) * w + double(h) * h);
    if (o.radius) {
        if (*o.radius < 1 || *o.radius > diagonal) {
            error = "--radius must lie between 1 and the photograph's diagonal (" + std::to_string(int(diagonal)) + ")";
            return false;
        }
        p.radiusOuter = static_cast<int>(*o.radius);
    }
    if (o.inner) {
        if (kind != LensKind::Round) {
            error = "--inner applies to round (ring) lenses only";
            return false;
        }
        if (*o.inner < 0 || *o.inner >= p.radiusOuter) {
            error = "--inner must be at least 0 and smaller than the outer radius (" + std::to_string(p.radiusOuter) + ")";
            return false;
        }
        p.radiusInner = static_cast<int>(*o.inner);
    }
    if (o.northDegrees) {
        if (kind != LensKind::Round) {
            error = "--north applies to round (ring) lenses only; a fisheye's north is where its axis looks";
            return false;
        }
        double north = std::fmod(*o.northDegrees * kTwoPi / 360.0, kTwoPi);
        if (north < 0) north += kTwoPi;
        p.northDirection = north;
    }
    return true;
}

std::string Extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Converts one photograph and writes it; the summary line or the message goes to `report`, doubts
// about the lens circle (one line each, for standard error) to `warnings`.
bool ConvertOne(const std::string& photoPath, const std::string& outPath, const ConvertOptions& o, int threads,
                ConversionMapCache* maps, std::string& report, std::string& warnings) {
    std::string error;
    Ref<Bitmap24> photo;
    if (!LoadPicture(photoPath, photo, error, threads)) {
        report = error;
        return false;
    }
    LensInfo lens;
    if (o.lens.empty()) {
        const std::vector<LensInfo> lenses = ListLensInfoFiles(LensFolder());
        if (lenses.empty()) {
            report = "no lens information files beside the program; give one with --lens";
            return false;
        }
        lens = lenses.front();
    } else if (!FindLens(o.lens, lens, error)) {
        report = error;
        return false;
    }
    // A panorama picture given again would be warped a second time into something no lens made;
    // it is far more likely a mix-up of folders than a wish.
    if (!o.force && lens.viewType != 0 && !lens.dontConvert) {
        if (auto record = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(photo.get()))) {
            report = photoPath + ": already a panorama (its JPEG comment holds a panorama record), not a lens "
                                 "photograph; look at it with 'ombrina view' or ombrina-viewer, or give --force to "
                                 "convert it all the same";
            return false;
        }
    }
    const bool circleUsed = lens.viewType != 0 && !lens.dontConvert;
    const LensKind kind = lens.viewType == 3 ? LensKind::Round : LensKind::Fisheye;
    corvato::CircleDetection found;
    std::string notes;
    if (o.detect && circleUsed) {
        found = corvato::DetectLensCircle(*photo, kind);
        if (found.found)
            notes += kind == LensKind::Round && !found.innerFound
                         ? "\n  note: lens circle found on the photograph (the inner circle from the lens's defaults)"
                         : "\n  note: lens circle found on the photograph";
        else
            warnings += (warnings.empty() ? "" : "\n") + photoPath + ": warning: no lens circle found (" +
                        found.problem + "); the lens's defaults are used";
    }
    LensPlacement placement;
    if (!Placement(o, lens, photo->Width(), photo->Height(), found, placement, error)) {
        report = photoPath + ": " + error;
        return false;
    }
    if (circleUsed)
        for (const std::string& warning :
             corvato::LensFitWarnings(placement, kind, photo->Width(), photo->Height()))
            warnings += (warnings.empty() ? "" : "\n") + photoPath + ": warning: " + warning;
    corvato::SizeLimits limits{o.maxSize.value_or(kMaxPanoramaSide), o.maxWidth.value_or(kMaxPanoramaSide)};
    corvato::LensPhotoState state;
    if (!corvato::TakePhotoIn(photo.get(), lens, placement, limits, state, error)) {
        report = photoPath + ": " + error;
        return false;
    }
    corvato::ConversionChoices choices;
    choices.filterProfile = o.filter;
    choices.rotationPosition = corvato::AllowedRotationPosition(state, o.rotate);
    if (choices.rotationPosition != o.rotate)
        notes += "\n  note: the lens circle runs off the photograph, which then turns only by quarter turns as in "
                 "the dialog: --rotate " + std::to_string(o.rotate) + " taken as " +
                 std::to_string(choices.rotationPosition);
    choices.threads = threads;
    choices.maps = maps;
    choices.sampleMode = o.sample;
    choices.limitSize = o.maxSize.has_value() || o.maxWidth.has_value();
    choices.limits = limits;
    if (!corvato::ConvertPhoto(state, choices, error)) {
        report = photoPath + ": " + error;
        return false;
    }
    // An ordinary photograph is not converted: the (filtered, turned) photograph is the result.
    Bitmap24& result = state.viewType == 0 ? *state.photo : *state.panorama->GetPicture();
    const std::string ext = Extension(outPath);
    const bool jpeg = ext == "jpg" || ext == "jpeg" || ext == "jpe";
    if (state.viewType != 0 && jpeg) {
        // Beside the record in the comment, the photo-sphere metadata other 360° viewers read.
        std::string sphereNote;
        if (const int code = SavePanoramaJpeg(result, state.panorama->GetView(), outPath, o.quality, sphereNote,
                                              threads)) {
            report = outPath + ": " + FileErrorText(outPath, code);
            return false;
        }
        if (!sphereNote.empty()) notes += "\n  note: " + sphereNote;
    } else if (!SavePicture(result, outPath, o.quality, error)) {
        report = error;
        return false;
    }
    report = outPath + ": ";
    if (state.viewType == 0)
        report += std::to_string(result.Width()) + "×" + std::to_string(result.Height()) + ", ordinary photograph (" +
                  lens.name + "), not converted";
    else
        report += DescribePanorama(result, state.panorama->GetView()) + " [" + lens.name + "]";
    if (circleUsed)
        report += "\n  lens circle (pixels from the top left): " +
                  LensCircleOptions(placement, kind, photo->Height());
    report += notes;
    if (state.viewType != 0 && !jpeg)
        report += "\n  note: only JPEG files carry the panorama record; viewers cannot look around in this file";
    return true;
}

// The most memory converting `photoPath` holds at once, judged from the photograph's header before
// it is decoded. The decoded photograph, its unfiltered copy and the panorama with its preview come
// to about three times the photograph's pixel memory; turning the photograph takes as much again
// (a 9600×7200 fisheye photograph peaked at 2.65 times its 207 MB plainly, 5.2 times turned). A
// photograph whose header gives no size is taken to need everything: it runs alone.
std::uint64_t ConversionNeed(const std::string& photoPath, const ConvertOptions& o) {
    constexpr std::uint64_t kPhotographsHeld = 3;
    constexpr std::uint64_t kPhotographsHeldTurned = 6;
    constexpr std::uint64_t kFixedBytes = 32ull << 20;  // lens files, tables, codec state
    PictureSize size;
    if (!ReadPictureSize(photoPath, size)) return std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t stride = (static_cast<std::uint64_t>(size.width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t photoBytes = stride * static_cast<std::uint64_t>(size.height);
    return photoBytes * (o.rotate != 0 ? kPhotographsHeldTurned : kPhotographsHeld) + kFixedBytes;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What is wrong with writing the one photograph's panorama to the file `out`; empty when nothing is.
std::string SingleOutputProblem(const std::string& photo, const std::string& out) {
    if (!IsWritablePictureExtension(LowerExtension(out)))
        return out + ": cannot write a picture of this type; the extension chooses it: " +
               std::string(WritablePictureTypes()) + " (or give an existing folder)";
    if (PhotographAt(out, {photo}) >= 0)
        return out + (out == photo ? " is the photograph itself" : " is the photograph " + photo + " itself") +
               "; its panorama would replace it. Give another output name";
    return {};
}

// What is wrong with `out` as the folder of several photographs' panoramas; empty when nothing is.
std::string BatchFolderProblem(const std::string& out, std::size_t photoCount) {
    struct stat st {};
    if (::stat(out.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? std::string() : out + " is a file; several photographs need a folder for -o";
    // A name like "all.jpg" is a mistake for a file, not a wish for a folder of that name.
    if (IsWritablePictureExtension(LowerExtension(out)))
        return std::to_string(photoCount) + " photographs need a folder for -o, and " + out +
               " is the name of a picture file; give a folder (it is created when missing)";
    return {};
}

}  // namespace

int RunConvert(int argc, char** argv) {
    CliArgs args({"output", "lens", "center", "radius", "inner", "north", "max-size", "max-width", "sample",
                  "quality", "filter", "rotate", "format", "threads", "memory", "from-list"},
                 {"help", "force", "detect"});
    std::string error;
    if (!args.Parse(argc, argv, 2, error)) {
        Complain(error);
        return 2;
    }
    if (args.Has("help")) {
        PrintConvertUsage();
        return 0;
    }
    ConvertOptions o;
    if (!ReadOptions(args, o, error)) {
        Complain(error);
        return 2;
    }
    o.force = args.Has("force");
    o.detect = args.Has("detect");
    std::vector<std::string> photos = args.Positional();
    const auto list = args.Value("from-list");
    if (list && !ReadPhotoList(*list, photos, error)) {
        Complain(error);
        return 2;
    }
    const auto out = args.Value("output");
    if (photos.empty() || !out) {
        Complain("convert needs at least one photograph (or --from-list FILE) and -o OUT");
        PrintConvertUsage();
        return 2;
    }
    int threads = DefaultConversionThreads();
    if (auto v = args.Value("threads"); v && (!ParseInt(*v, threads) || threads < 1 || threads > 64)) {
        Complain("--threads takes a whole number from 1 to 64");
        return 2;
    }
    constexpr int kMaxMemoryMegabytes = 1 << 24;  // 16 TiB
    std::uint64_t memoryBudget = 0;
    if (auto v = args.Value("memory")) {
        int megabytes = 0;
        if (!ParseInt(*v, megabytes) || megabytes < 1 || megabytes > kMaxMemoryMegabytes) {
            Complain("--memory takes a whole number of megabytes from 1 to " + std::to_string(kMaxMemoryMegabytes));
            return 2;
        }
        memoryBudget = static_cast<std::uint64_t>(megabytes) << 20;
    } else {
        memoryBudget = DefaultBatchBudget();
    }

    // A list is a batch whatever its length: a share of one photograph still goes into the folder.
    if (photos.size() == 1 && !list && !IsFolder(*out)) {
        if (const std::string problem = SingleOutputProblem(photos[0], *out); !problem.empty()) {
            Complain(problem);
            return 2;
        }
        std::string report, warnings;
        const bool ok = ConvertOne(photos[0], *out, o, threads, nullptr, report, warnings);
        if (!warnings.empty()) Complain(warnings);
        if (ok)
            std::printf("%s\n", report.c_str());
        else
            Complain(report);
        return ok ? 0 : 1;
    }

    // Several photographs: one per core, each converted on one thread, as many at once as the
    // memory budget holds.
    if (const std::string problem = BatchFolderProblem(*out, photos.size()); !problem.empty()) {
        Complain(problem);
        return 2;
    }
    // Folders on the way are made too: a share of a job array writes to panoramas/ID.
    std::error_code made;
    if (!IsFolder(*out) && (std::filesystem::create_directories(*out, made), !IsFolder(*out))) {
        Complain("cannot create the output folder " + *out + (made ? ": " + made.message() : std::string()));
        return 1;
    }
    const std::vector<BatchOutput> outputs = BatchOutputNames(photos, *out, o.format);
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    std::size_t done = 0;
    std::mutex outputLock;
    MemoryBudget budget(memoryBudget);
    // Photographs of one size under one lens placement share their mapping; it lives as long as the
    // batch, in the budget's spare room (without room the photographs compute their own).
    ConversionMapCache maps([&budget](std::uint64_t bytes) { return budget.TryTakeSpare(bytes); },
                            [&budget](std::uint64_t bytes) { budget.GiveBackSpare(bytes); });
    auto worker = [&] {
        for (std::size_t i = next++; i < photos.size(); i = next++) {
            std::string report, warnings;
            bool ok = false;
            {
                const MemoryLease lease(budget, ConversionNeed(photos[i], o));
                ok = ConvertOne(photos[i], outputs[i].path, o, 1, &maps, report, warnings);
            }
            if (ok && !outputs[i].renamedBecause.empty())
                report += "\n  note: numbered, as " + outputs[i].renamedBecause;
            std::lock_guard<std::mutex> lock(outputLock);
            ++done;
            if (terminal) std::fprintf(stderr, "\r\033[K");
            if (!warnings.empty()) Complain(warnings);
            if (ok) {
                std::printf("%s\n", report.c_str());
                std::fflush(stdout);
            } else {
                ++failures;
                Complain(report);
            }
            if (terminal) std::fprintf(stderr, "[%zu/%zu] converting…", done, photos.size());
        }
    };
    std::vector<std::thread> pool;
    const int workers = std::min<int>(threads, static_cast<int>(photos.size()));
    for (int t = 0; t < workers; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    if (terminal) std::fprintf(stderr, "\r\033[K");
    std::printf("%zu of %zu photographs converted into %s\n", photos.size() - failures, photos.size(), out->c_str());
    return failures == 0 ? 0 : 1;
}
