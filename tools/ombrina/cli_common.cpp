/*
 * Holds helpers that every command shares: finding a lens information file by path or by name,
 * turning picture error codes into messages, loading and saving pictures with a message that names
 * the file, and formatting angles and panorama summaries. LoadPicture and SavePicture build their
 * messages through FileErrorText, which first checks whether the path is a folder, pipe or device
 * and otherwise falls back to PictureErrorText. Complain is the single place where "ombrina:"
 * messages reach standard error.
 */
#include "cli_common.h"

#include "dynamic_library.h"
#include "error_codes.h"
#include "lens_choice.h"
#include "files/picture_file_type.h"
#include "jpeg_kind.h"

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

std::string LensFolder() { return ModuleFolder(reinterpret_cast<const void*>(&LensFolder)); }

bool FindLens(const std::string& pathOrName, LensInfo& lens, std::string& error) {
    struct stat st {};
    // Any slash, or a file of that name in the current folder, makes the word a path, so a bare
    // name that happens to exist as a file here is read directly rather than looked up.
    if (pathOrName.find('/') != std::string::npos || ::stat(pathOrName.c_str(), &st) == 0)
        return ReadLensInfo(pathOrName, lens, error);
    const std::vector<LensInfo> lenses = ListLensInfoFiles(LensFolder());
    const LensChoice choice = ChooseLens(lenses, pathOrName);
    // ChooseLens gives one index for a single fit; otherwise an empty candidate list means nothing
    // fit, and a non-empty one is listed as short name plus full name per line.
    if (choice.index >= 0) {
        lens = lenses[choice.index];
        return true;
    }
    if (choice.candidates.empty()) {
        error = "no lens information file named \"" + pathOrName + "\" (see 'ombrina lenses')";
        return false;
    }
    error = "--lens " + pathOrName + " fits several lenses; give one of their short names or more of the name:";
    for (const int index : choice.candidates)
        error += "\n  " + LensShortName(lenses[index]) + "  " + lenses[index].name;
    return false;
}

std::string PictureErrorText(int code) {
    // This code is not among the win_error constants, so it is matched first, before the switch
    // falls through to its default case.
    constexpr int kNotSupported = 50;  // the codec plugin's answer for a type it does not write
    switch (code) {
    case kNotSupported: return "cannot write a picture of this type; give a name ending in .jpg, .bmp or .png";
    case win_error::kOutsideEntryMissing: return "this picture format needs the codec plugin libgdistub.so";
    case win_error::kFileNotFound: return "no such file";
    case win_error::kPathNotFound: return "no such folder";
    case win_error::kAccessDenied: return "permission denied";
    case win_error::kNotEnoughMemory: return "the picture is too large";
    case win_error::kInvalidData: return "not a valid picture file";
    case win_error::kInvalidParameter: return "invalid picture";
    case win_error::kDiskFull: return "the disk is full";
    case win_error::kFilenameTooLong: return "the file name is too long";
    default: return "cannot read or write the picture (error " + std::to_string(code) + ")";
    }
}

std::string FileErrorText(const std::string& path, int code) {
    // The files refuse what is not a regular file as they refuse a folder; say which it was.
    struct stat st {};
    // Only an access-denied code is looked at again, and only when stat succeeds on something that
    // is not a regular file.
    if (code == win_error::kAccessDenied && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file (a pipe, a socket or a device)";
    return PictureErrorText(code);
}

bool LoadPicture(const std::string& path, Ref<Bitmap24>& picture, std::string& error, int threads) {
    picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture) {
        error = "out of memory";
        return false;
    }
    picture->SetFileName(path.c_str());
    // Any nonzero code is a failure, and its value chooses which message is built.
    if (const int code = picture->LoadWithThreads(threads)) {
        // The readers report a picture they cannot decode as a plain failure, whether it is damaged
        // or a valid JPEG of a kind they do not decode; the header tells the two apart.
        if (code != win_error::kInvalidFunction)
            error = path + ": " + FileErrorText(path, code);
        else if (const std::string kind = UnsupportedJpegKind(path); !kind.empty())
            error = path + ": " + kind + ", which is not supported; save it as an ordinary 8-bit RGB JPEG";
        else
            error = path + ": not a valid picture file, or a damaged one";
        // The half-built bitmap is dropped, so a caller never holds a picture that failed to load.
        picture.reset();
        return false;
    }
    return true;
}

bool SavePicture(Bitmap24& picture, const std::string& path, int quality, std::string& error) {
    picture.SetQuality(quality);
    // The bitmap keeps its file name across the save: it is restored whether or not the save
    // succeeded, and a missing name is restored as an empty string.
    const std::string previous = picture.GetFileName() != nullptr ? picture.GetFileName() : "";
    picture.SetFileName(path.c_str());
    const int code = picture.Save();
    picture.SetFileName(previous.c_str());
    if (code != 0) {
        error = path + ": " + FileErrorText(path, code);
        return false;
    }
    return true;
}

std::string Degrees(double radians) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f°", radians * 180.0 / M_PI);
    return text;
}

std::string DescribePanorama(const Bitmap24& picture, const PanoramaView& view) {
    std::string line = std::to_string(picture.Width()) + "×" + std::to_string(picture.Height());
    // Both edges at zero mean a full circle. Otherwise the span is left minus right, wrapped into
    // a positive value: left 0.5 and right −0.5 give 1.0 rad (57.3°), and left −3 and right 3 give
    // −6 + 2π ≈ 0.28 rad (16.2°).
    const bool fullCircle = view.dAngleRight == 0 && view.dAngleLeft == 0;
    double span = view.dAngleLeft - view.dAngleRight;
    if (span <= 0) span += 2 * M_PI;
    line += ", horizontal " + (fullCircle ? std::string("360.0° (full circle)") : Degrees(span));
    line += ", elevation " + Degrees(view.dAngleBelow) + " … " + Degrees(view.dAngleAbove);
    // The lens rim is mentioned only when a rim angle is set.
    if (view.dRadiusAngle != 0) line += ", lens rim " + Degrees(view.dRadiusAngle) + " from the axis";
    return line;
}

void Complain(const std::string& message) { std::fprintf(stderr, "ombrina: %s\n", message.c_str()); }
