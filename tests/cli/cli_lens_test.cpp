// Choosing a lens on the command line, and what the tool says about the lens circle it used.
#include "cli_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
