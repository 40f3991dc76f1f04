// Choosing a lens on the command line, and what the tool says about the lens circle it used.
#include "cli_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace cli_test;

// A plain grey-gradient photograph of width × height written as BMP, quoted for the shell.
std::string WritePhoto(const TempDir& dir, const std::string& name, int width, int height) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_TRUE(picture && picture->Create(width, height) != 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) picture->GetRows()[y][x] = static_cast<std::uint8_t>(40 + (x + y) % 160);
    const std::string path = dir / name;
    picture->SetFileName(path.c_str());
    EXPECT_EQ(picture->Save(), 0) << path;
    return "'" + path + "'";
}

// Runs the tool from `folder`, which holds no lens files: names must be found where the lenses are.
Result RunOmbrinaIn(const TempDir& folder, const std::string& arguments) {
    return RunProgram("cd '" + folder.path.string() + "' && " + OMBRINA_CLI, arguments);
}

struct ListedLens {
    std::string shortName, name;
};

// The lenses as `ombrina lenses` lists them: "kind K  " and the kind text in 36 columns, then the
// short name and the lens name.
std::vector<ListedLens> ListedLenses() {
    const Result r = RunOmbrina("lenses");
    EXPECT_EQ(r.status, 0) << r.output;
    constexpr std::size_t kShortNameColumn = 8 + 36 + 1;
    std::vector<ListedLens> lenses;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("kind ", 0) != 0) continue;
        const std::size_t shortEnd = line.find(' ', kShortNameColumn);
        const std::size_t nameStart = line.find_first_not_of(' ', shortEnd);
        if (line.size() <= kShortNameColumn || shortEnd == std::string::npos || nameStart == std::string::npos) {
            ADD_FAILURE() << "unexpected line: " << line;
            continue;
        }
        lenses.push_back({line.substr(kShortNameColumn, shortEnd - kShortNameColumn), line.substr(nameStart)});
    }
    return lenses;
}

TEST(OmbrinaCliLens, EveryListedShortNameChoosesItsLensFromAnyFolder) {
    TempDir dir;
    const std::string photo = WritePhoto(dir, "photo.bmp", 320, 240);
    const std::vector<ListedLens> lenses = ListedLenses();
    ASSERT_GE(lenses.size(), 4u);
    for (const ListedLens& lens : lenses) {
        EXPECT_EQ(lens.shortName.find(".ivl"), std::string::npos) << lens.shortName;
        for (const std::string& word : {lens.shortName, lens.shortName + ".ivl", "'" + lens.name + "'"}) {
            const Result r = RunOmbrinaIn(dir, "convert " + photo + " --lens " + word + " --max-size 64 --max-width 64 -o " +
                                                   (dir / "out.bmp"));
            EXPECT_EQ(r.status, 0) << word << "\n" << r.output;
            EXPECT_NE(r.output.find(lens.name), std::string::npos) << word << "\n" << r.output;
        }
    }
}

TEST(OmbrinaCliLens, ABeginningThatFitsSeveralLensesIsRefusedWithTheirNames) {
    TempDir dir;
    const std::string photo = WritePhoto(dir, "photo.bmp", 320, 240);
    const std::string out = dir / "out.bmp";
    const Result r = RunOmbrina("convert " + photo + " --lens 魚眼 -o " + out);
    EXPECT_NE(r.status, 0) << r.output;
    for (const char* candidate : {"fisheye-190-equisolid", "fisheye-panorama", "魚眼レンズ 190°", "魚眼パノラマ"})
        EXPECT_NE(r.output.find(candidate), std::string::npos) << candidate << "\n" << r.output;
    // The wide-angle fisheye's name does not begin with these characters: it is not offered.
    EXPECT_EQ(r.output.find("fisheye-180"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out));

    const Result unique = RunOmbrina("convert " + photo + " --lens 魚眼レンズ --max-size 64 -o " + out);
    EXPECT_EQ(unique.status, 0) << unique.output;
    EXPECT_NE(unique.output.find("魚眼レンズ 190°"), std::string::npos) << unique.output;
}

// What follows "lens circle (pixels from the top left): " in a conversion report; empty when absent.
std::string ReportedCircle(const std::string& output) {
    const std::string label = "lens circle (pixels from the top left): ";
    const std::size_t start = output.find(label);
    if (start == std::string::npos) return {};
    const std::size_t from = start + label.size();
    return output.substr(from, output.find('\n', from) - from);
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OmbrinaCliLens, TheReportedLensCircleGivenBackGivesTheSameConversion) {
    TempDir dir;
    struct Case {
        int width, height;
        const char* lens;
        std::string options;   // placed by hand; empty: the lens's defaults
        const char* expected;  // what the report must show of a circle placed by hand
    };
    const Case cases[] = {
        {320, 240, "round-360", "", nullptr},
        {320, 240, "round-360", "--center 150,100 --radius 90 --inner 30 --north 37.5",
         "--center 150,100 --radius 90 --inner 30 --north 37.5"},
        {300, 200, "fisheye-190-equisolid", "", nullptr},
        {320, 240, "fisheye-180", "--center 100,60 --radius 70", "--center 100,60 --radius 70"},
    };
    for (const Case& c : cases) {
        const std::string photo = WritePhoto(dir, "photo.bmp", c.width, c.height);
        const std::string first = dir / "first.bmp", second = dir / "second.bmp";
        const Result r = RunOmbrina("convert " + photo + " --lens " + c.lens + " " + c.options + " -o " + first);
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string circle = ReportedCircle(r.output);
        ASSERT_FALSE(circle.empty()) << r.output;
        if (c.expected != nullptr) {
            EXPECT_EQ(circle, c.expected);
        }
        const Result again = RunOmbrina("convert " + photo + " --lens " + c.lens + " " + circle + " -o " + second);
        ASSERT_EQ(again.status, 0) << again.output;
        EXPECT_EQ(ReportedCircle(again.output), circle);
        EXPECT_TRUE(FileText(first) == FileText(second)) << c.lens << " " << circle;
    }
    // A photograph taken as it is has no circle to report.
    const std::string photo = WritePhoto(dir, "wide.bmp", 400, 200);
    const Result r = RunOmbrina("convert " + photo + " --lens fisheye-panorama -o " + (dir / "pano.bmp"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReportedCircle(r.output), "") << r.output;
}

TEST(OmbrinaCliLens, ALensThatDoesNotFitThePhotographIsWarnedAboutOnStandardError) {
    TempDir dir;
    struct Case {
        int width, height;
        const char* lens;
        const char* options;
        const char* warning;  // nullptr: no warning
    };
    const Case cases[] = {
        {640, 320, "round-360", "", "already converted"},
        {320, 640, "fisheye-180", "", "already converted"},
        {320, 240, "fisheye-180", "--center 0,0 --radius 300", "of the lens circle lies on the photograph"},
        {320, 240, "round-360", "--center 319,239 --radius 200 --inner 20", "of the lens circle lies on the photograph"},
        {320, 240, "round-360", "", nullptr},
        {320, 240, "fisheye-180", "", nullptr},
        // This lens's circle is meant to run off the photograph's top and bottom.
        {300, 200, "fisheye-190-equisolid", "", nullptr},
        {640, 320, "fisheye-panorama", "", nullptr},
    };
    for (const Case& c : cases) {
        const std::string photo = WritePhoto(dir, "photo.bmp", c.width, c.height);
        const std::string errors = dir / "errors.txt";
        // Standard error alone goes to the file; the report stays on standard output.
        const Result r = RunProgram("{ " + std::string(OMBRINA_CLI), "convert " + photo + " --lens " + c.lens + " " +
                                                                         c.options + " -o " + (dir / "out.bmp") +
                                                                         " 2>" + errors + "; }");
        const std::string warnings = FileText(errors);
        EXPECT_EQ(r.status, 0) << r.output << warnings;
        if (c.warning == nullptr) {
            EXPECT_EQ(warnings, "") << c.lens << " " << c.width << "×" << c.height;
        } else {
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.lens << " " << c.options << "\n" << warnings;
            EXPECT_NE(warnings.find("warning"), std::string::npos) << warnings;
            EXPECT_EQ(r.output.find(c.warning), std::string::npos) << "on standard output:\n" << r.output;
        }
        if (c.warning != nullptr) {
            EXPECT_FALSE(ReportedCircle(r.output).empty()) << "the circle to correct is reported\n" << r.output;
        }
    }
}

}  // namespace
