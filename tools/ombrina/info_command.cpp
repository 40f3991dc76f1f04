// ombrina info: what a panorama picture's record or a lens information file says.
#include "cli_args.h"
#include "cli_common.h"
#include "commands.h"

#include "lens/lens_profile.h"
#include "photo_sphere_xmp.h"
#include "record/panorama.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <cstdio>

namespace {

// Values are printed in radians with 15 decimals, and angles are also shown in parentheses as
// Degrees formats them. Names are padded to 24 columns so that the values line up.
void PrintAngle(const char* name, double radians) { std::printf("  %-24s %19.15f  (%s)\n", name, radians, Degrees(radians).c_str()); }
void PrintNumber(const char* name, double value) { std::printf("  %-24s %19.15f\n", name, value); }

// Prints every field of the view record, one per line, in a fixed order. The curve array closes
// the record on a single line with three decimals per entry.
void PrintRecord(const PanoramaView& v) {
    PrintAngle("dAngleRight", v.dAngleRight);
    PrintAngle("dAngleLeft", v.dAngleLeft);
    PrintAngle("dAngleAbove", v.dAngleAbove);
    PrintAngle("dAngleBelow", v.dAngleBelow);
    PrintAngle("dVisibleAngleAbove", v.dVisibleAngleAbove);
    PrintAngle("dVisibleAngleBelow", v.dVisibleAngleBelow);
    PrintAngle("dVisibleAngleLeft", v.dVisibleAngleLeft);
    PrintAngle("dVisibleAngleRight", v.dVisibleAngleRight);
    PrintAngle("dViewerHorizontalAngle", v.dViewerHorizontalAngle);
    PrintAngle("dViewerVerticalAngle", v.dViewerVerticalAngle);
    PrintNumber("dViewerZoomRatio", v.dViewerZoomRatio);
    PrintAngle("dRadiusAngle", v.dRadiusAngle);
    PrintNumber("dShadeRatioAbove", v.dShadeRatioAbove);
    PrintNumber("dShadeRatioBelow", v.dShadeRatioBelow);
    PrintNumber("dShadeRatioLeft", v.dShadeRatioLeft);
    PrintNumber("dShadeRatioRight", v.dShadeRatioRight);
    std::printf("  %-24s", "dCurveArray");
    for (double c : v.dCurveArray) std::printf(" %.3f", c);
    std::printf("\n");
}

// The photo-sphere values other 360° viewers read, when the file has them.
void PrintPhotoSphere(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> values;
    std::string error;
    // A read failure gets one line saying why. A file that reads but has no GPano values prints
    // nothing, not even the heading.
    if (!ReadPhotoSphereXmp(path, values, error)) {
        std::printf("  photo-sphere metadata: not shown, %s\n", error.c_str());
        return;
    }
    if (values.empty()) return;
    std::printf("  photo-sphere metadata (GPano):\n");
    for (const auto& [name, value] : values) std::printf("    %-30s %s\n", name.c_str(), value.c_str());
}

// Success depends only on ReadLensInfo. The XML document is opened separately just to print its
// text, so if it fails to open or yields no text, the summary still prints and the result is 0.
int PrintLensFile(const std::string& path) {
    LensInfo lens;
    std::string error;
    if (!ReadLensInfo(path, lens, error)) {
        Complain(error);
        return 1;
    }
    auto document = Ref<XmlDocument>::Adopt(OpenXmlDocument(path.c_str()));
    std::printf("%s: lens information file\n  name      %s\n  kind      %d%s\n  profile   %s\n", path.c_str(),
                lens.name.c_str(), lens.viewType, lens.dontConvert ? " (taken as it is, not converted)" : "",
                lens.rootName.c_str());
    if (!lens.url.empty()) std::printf("  web page  %s\n", lens.url.c_str());
    // The text is fetched into a 65536-byte buffer and printed only when GetXmlText returns a
    // positive count.
    std::vector<char> text(1 << 16);
    if (document && document->GetXmlText(text.data(), static_cast<int>(text.size())) > 0)
        std::printf("\n%s\n", text.data());
    return 0;
}

}  // namespace

// Returns 0 for help or success, 2 for usage errors, and 1 when the file cannot be read or carries
// no panorama record.
int RunInfo(int argc, char** argv) {
    CliArgs args({}, {"help"});
    std::string error;
    // Help is honoured only when parsing succeeds. A parse error falls through to the next check,
    // which reports it.
    if (args.Parse(argc, argv, 2, error) && args.Has("help")) {
        std::printf("usage: ombrina info FILE\n"
                    "  FILE.jpg   the panorama record a panorama picture carries in its JPEG comment, and its\n"
                    "             photo-sphere (GPano) metadata when it has some\n"
                    "  FILE.ivl   what a lens information file says, and its text\n");
        return 0;
    }
    if (!error.empty() || args.Positional().size() != 1) {
        Complain(error.empty() ? "info needs one file" : error);
        return 2;
    }
    const std::string path = args.Positional()[0];
    // Only ".ivl" or ".IVL" selects a lens file, so ".Ivl" is loaded as a picture. The size check
    // keeps a bare ".ivl" out.
    if (path.size() > 4 && (path.compare(path.size() - 4, 4, ".ivl") == 0 || path.compare(path.size() - 4, 4, ".IVL") == 0))
        return PrintLensFile(path);
    Ref<Bitmap24> picture;
    if (!LoadPicture(path, picture, error)) {
        Complain(error);
        return 1;
    }
    // A null result means the picture's comment carries no panorama record.
    auto panorama = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(picture.get()));
    if (!panorama) {
        // The photo-sphere values are printed before the complaint, so the user still sees what
        // the file does carry.
        PrintPhotoSphere(path);
        Complain(path + ": " + std::to_string(picture->Width()) + "×" + std::to_string(picture->Height()) +
                 " picture without a panorama record (no IVP text in its comment)");
        return 1;
    }
    std::printf("%s: panorama %s\n", path.c_str(), DescribePanorama(*picture, panorama->GetView()).c_str());
    PrintRecord(panorama->GetView());
    PrintPhotoSphere(path);
    return 0;
}
