// Choosing a lens from the list by the word a user types.
#include "lens_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

LensInfo Lens(const std::string& path, const std::string& name) {
    LensInfo lens;
    lens.path = path;
    lens.name = name;
    return lens;
}

// The shipped lenses in list order, installed somewhere other than the current folder.
const std::vector<LensInfo> kLenses = {
    Lens("/opt/ombrina/round-360.ivl", "全方位ミラーレンズ RM-360"),
    Lens("/opt/ombrina/fisheye-180.ivl", "広角魚眼レンズ 180° 等距離射影"),
    Lens("/opt/ombrina/fisheye-190-equisolid.ivl", "魚眼レンズ 190° 等立体角射影 (全周が写真からはみ出す)"),
    Lens("/opt/ombrina/fisheye-panorama.ivl", "魚眼パノラマ画像 (変換済み)"),
    Lens("/opt/ombrina/standard.IVL", "標準レンズ"),
    Lens("/opt/ombrina/Fisheye.ivl", "Fisheye"),
};

TEST(LensChoice, ShortNamesAreFileNamesWithoutTheExtension) {
    EXPECT_EQ(LensShortName(kLenses[0]), "round-360");
    EXPECT_EQ(LensShortName(kLenses[4]), "standard");  // the extension in any ASCII case
    EXPECT_EQ(LensShortName(Lens("plain.ivl", "x")), "plain");
    EXPECT_EQ(LensShortName(Lens("/a.b/noextension", "x")), "noextension");
    EXPECT_EQ(LensShortName(Lens("/x/.ivl", "x")), ".ivl");  // nothing would be left
}

TEST(LensChoice, ExactNamesWinAndABeginningMustFitOneLens) {
    struct Case {
        const char* word;
        int index;                    // -1: no choice
        std::vector<int> candidates;  // listed when several fit
    };
    const Case cases[] = {
        {"round-360", 0, {}},
        {"round-360.ivl", 0, {}},
        {"ROUND-360", 0, {}},
        {"standard", 4, {}},
        {"standard.ivl", 4, {}},
        {"standard.IVL", 4, {}},
        {"全方位ミラーレンズ RM-360", 0, {}},
        {"全方位", 0, {}},
        {"広角", 1, {}},
        {"round", 0, {}},
        {"fisheye-19", 2, {}},
        {"魚眼レンズ", 2, {}},
        // Exactly the short name of one lens and the beginning of others: the exact name wins.
        {"fisheye", 5, {}},
        {"魚眼", -1, {2, 3}},
        {"fisheye-", -1, {1, 2, 3}},
        {"fish", -1, {1, 2, 3, 5}},
        {"nothing", -1, {}},
        {"", -1, {}},
        {"/opt/ombrina/round-360.ivl", -1, {}},  // a path is not a name
    };
    for (const Case& c : cases) {
        const LensChoice choice = ChooseLens(kLenses, c.word);
        EXPECT_EQ(choice.index, c.index) << c.word;
        EXPECT_EQ(choice.candidates, c.candidates) << c.word;
    }
}

}  // namespace
