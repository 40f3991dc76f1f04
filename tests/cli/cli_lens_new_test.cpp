// ombrina lens new: lens information files for a user's own lens, made without writing XML, that the
// other commands take as they take the shipped ones.
#include "cli_support.h"
#include "lens/lens_profile.h"
#include "lens_settings.h"
#include "picture/bitmap.h"
#include "xml/xml_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace cli_test;

// Whole file as bytes; an unopenable file reads as empty, so an "old contents" check fails rather
// than passes on a missing file.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Loads a picture through the picture library; callers test the result for emptiness to tell a
// failed load.
Ref<Bitmap24> Load(const std::string& path) { return Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(path.c_str())); }

// Reads a lens information file into a profile made by create; an unopened document, no profile,
// or LoadProfile returning 0 each give an empty Ref.
template <class Profile>
Ref<Profile> LoadProfile(const std::string& path, Profile* (*create)()) {
    auto document = Ref<XmlDocument>::Adopt(OpenXmlDocument(path.c_str()));
    auto profile = Ref<Profile>::Adopt(create());
    if (!document || !profile || profile->LoadProfile(document.get()) == 0) return {};
    return profile;
}

// Equal when sizes match and each row's first Width * 3 bytes match; for an 800-pixel row that is
// 2400 bytes, and bytes past them in a row are not compared.
bool SamePixels(const Bitmap24& a, const Bitmap24& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.GetRows()[y], b.GetRows()[y], static_cast<std::size_t>(a.Width()) * 3) != 0) return false;
    return true;
}

// Each kind of lens the command makes: the file is a lens information file the tool reads back (its
// name and kind), its curve bends the way its projection does, its defaults lie beside it, and a
// photograph of that kind of lens converts with it.
TEST(OmbrinaLensNew, EachProjectionAndTheRoundLensMakeAFileThatConverts) {
    TempDir dir;
    // How the curve lies against the straight line of the equidistant lens at its middle: the
    // equisolid and orthographic lenses squeeze the rim (the middle radius is larger), the
    // stereographic lens stretches it (smaller).
    enum class Bend { Straight, Outward, Inward };
    // Each case: the options after lens new, the sample it is converted with, and the curve shape
    // its projection should give.
    struct Case { const char* options; const char* photo; Bend bend; };
    const Case cases[] = {
        {"--fisheye --fov 180 --projection equidistant", "魚眼レンズ180度.jpg", Bend::Straight},
        {"--fisheye --fov 190 --projection equisolid", "魚眼レンズ190度.jpg", Bend::Outward},
        {"--fisheye --fov 200 --projection stereographic", "魚眼レンズ190度.jpg", Bend::Inward},
        {"--fisheye --fov 160 --projection orthographic", "魚眼レンズ180度.jpg", Bend::Outward},
        {"--round --above 30 --below -45", "全方位ミラーレンズ.jpg", Bend::Straight},
        {"--round --above 20 --below -60 --mirror --inner 0.25 --outer 0.9", "全方位ミラーレンズ.jpg", Bend::Straight},
    };
    // index numbers lens files and names from 1 and ends as the case count, which the listing
    // check after the loop uses.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string name = "自作レンズ " + std::to_string(++index);
        const std::string lens = dir / ("lens" + std::to_string(index) + ".ivl");
        // The name contains a space, hence the single quotes for the shell.
        const Result made = RunOmbrina("lens new -o " + lens + " --name '" + name + "' " + c.options);
        ASSERT_EQ(made.status, 0) << made.output;
        // The .ini lies beside the .ivl with the same stem and must hold a [LensLock] section.
        const std::string ini = dir / ("lens" + std::to_string(index) + ".ini");
        ASSERT_TRUE(fs::exists(ini));
        EXPECT_NE(Contents(ini).find("[LensLock]"), std::string::npos);
        // Saved as the shipped files are: declared Shift_JIS, the name in that code page.
        const std::string text = Contents(lens);
        EXPECT_NE(text.find("encoding='Shift_JIS'"), std::string::npos) << text.substr(0, 80);
        // Searched as raw bytes, the UTF-8 spelling of the name's first two characters must be
        // absent, since Shift_JIS stores them as other bytes.
        EXPECT_EQ(text.find("自作"), std::string::npos) << "the name is stored as UTF-8, not Shift_JIS";

        // info must read the file back and print the name as given on the command line.
        const Result info = RunOmbrina("info " + lens);
        EXPECT_EQ(info.status, 0) << info.output;
        EXPECT_NE(info.output.find(name), std::string::npos) << info.output;

        // The kind comes from the options string: --round picks the round profile, anything else
        // the fisheye one.
        const bool round = std::strstr(c.options, "--round") != nullptr;
        if (round) {
            auto profile = LoadProfile<RoundLensProfile>(lens, &CreateRoundLensProfile);
            ASSERT_TRUE(profile);
            // bMirror must match whether --mirror was given, and a round lens made here never uses
            // a curve.
            EXPECT_EQ(profile->bMirror != 0, std::strstr(c.options, "--mirror") != nullptr);
            EXPECT_FALSE(profile->IsCurveInUse());
        } else {
            auto profile = LoadProfile<FisheyeLensProfile>(lens, &CreateFisheyeLensProfile);
            ASSERT_TRUE(profile);
            // Only the equidistant case, the Straight one, leaves the curve unused.
            EXPECT_EQ(profile->IsCurveInUse(), c.bend != Bend::Straight);
            EXPECT_DOUBLE_EQ(profile->dCurveArray[0], 0.0);
            EXPECT_DOUBLE_EQ(profile->dCurveArray[10], 1.0);
            // A straight line from 0 at index 0 to 1 at index 10 passes 0.5 at index 5, so index 5
            // lying beyond 0.5 by more than 1e-3 shows the bend.
            if (c.bend == Bend::Outward) {
                EXPECT_GT(profile->dCurveArray[5], 0.5 + 1e-3);
            } else if (c.bend == Bend::Inward) {
                EXPECT_LT(profile->dCurveArray[5], 0.5 - 1e-3);
            }
            // Every point up to kCurvePoints must lie strictly above the one before it.
            for (int i = 1; i < kCurvePoints; ++i) EXPECT_GT(profile->dCurveArray[i], profile->dCurveArray[i - 1]) << i;
        }

        const std::string out = dir / ("pano" + std::to_string(index) + ".jpg");
        // Each lens file is given by path; the panorama must load with a non-zero width.
        const Result converted = RunOmbrina("convert " + Sample(c.photo) + " --lens " + lens + " --max-size 600 --max-width 800 -o " + out);
        ASSERT_EQ(converted.status, 0) << converted.output;
        auto picture = Load(out);
        ASSERT_TRUE(picture);
        EXPECT_GT(picture->Width(), 0);
    }
    // Beside a copy of the program, every one of them is listed with the lenses to choose from.
    const std::string program = dir / "ombrina";
    // The copy lists the lens files in its own folder, which are the ones just made; nothing may
    // be reported "not listed" and each numbered name must appear.
    fs::copy_file(OMBRINA_CLI, program);
    const Result listed = RunProgram(program, "lenses");
    EXPECT_EQ(listed.status, 0) << listed.output;
    EXPECT_EQ(listed.output.find("not listed"), std::string::npos) << listed.output;
    for (int i = 1; i <= index; ++i)
        EXPECT_NE(listed.output.find("自作レンズ " + std::to_string(i)), std::string::npos) << listed.output;
}

// Given the shipped 190° equisolid lens's own numbers, the new lens converts its sample photograph
// to the very same panorama.
TEST(OmbrinaLensNew, AnEquisolidLensMatchingTheShippedOneConvertsAlike) {
    TempDir dir;
    const std::string lens = dir / "equisolid.ivl";
    // The check below expects --outer 1.25 to equal the shipped file's outerRadius default.
    const Result made = RunOmbrina("lens new -o " + lens +
                                   " --name 'my 190' --fisheye --fov 190 --projection equisolid --outer 1.25");
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string shipped = std::string(OMBRINA_BIN_DIR) + "/fisheye-190-equisolid.ivl";
    EXPECT_EQ(LoadLensDefaults(lens).outerRadius, LoadLensDefaults(shipped).outerRadius);

    const std::string mine = dir / "mine.jpg", theirs = dir / "theirs.jpg";
    const std::string photo = Sample("魚眼レンズ190度.jpg");
    // Same photograph and --max-size, only the lens file differs, so SamePixels demands identical
    // size and pixels.
    const Result a = RunOmbrina("convert " + photo + " --lens " + lens + " --max-size 900 -o " + mine);
    const Result b = RunOmbrina("convert " + photo + " --lens " + shipped + " --max-size 900 -o " + theirs);
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    auto p = Load(mine), q = Load(theirs);
    ASSERT_TRUE(p && q);
    EXPECT_TRUE(SamePixels(*p, *q));
}

// Absurd lenses are refused with the option at fault named, and nothing is written; an existing
// lens file is kept unless --force is given.
TEST(OmbrinaLensNew, BadArgumentsAreRefusedAndExistingFilesKept) {
    TempDir dir;
    const std::string lens = dir / "bad.ivl";
    // Prefixes end with a space so options can be appended directly.
    const std::string fisheye = "lens new -o " + lens + " --name x --fisheye ";
    const std::string round = "lens new -o " + lens + " --name x --round ";
    struct Case { std::string arguments; const char* message; };
    // Refused: --fov 0, 1, 361, nan and trailing text; a projection the --fov rules out; no --fov;
    // --mirror on a fisheye; --outer 0 or nearly 0; --above not above --below; --above 95, --below
    // -91; --inner not clearly below --outer, as 0.99999 against 1; --fov on a round lens; both
    // kinds or neither; a missing, empty, tab-holding or 300-character name; a non-.ivl or absent
    // output; a missing folder; an unknown subcommand.
    const Case cases[] = {
        {fisheye + "--fov 0", "--fov"},
        {fisheye + "--fov 1", "--fov"},
        {fisheye + "--fov 361", "--fov"},
        {fisheye + "--fov nan", "--fov"},
        {fisheye + "--fov 190deg", "--fov"},
        {fisheye + "--fov 200 --projection orthographic", "orthographic"},
        {fisheye + "--fov 360 --projection stereographic", "stereographic"},
        {fisheye + "--fov 180 --projection fisheye", "--projection"},
        {fisheye, "--fov"},
        {fisheye + "--fov 180 --mirror", "--mirror"},
        {fisheye + "--fov 180 --outer 0", "--outer"},
        {fisheye + "--fov 180 --outer 0.00001", "--outer"},
        {round + "--above 10 --below 10", "--above"},
        {round + "--above -10 --below 10", "--above"},
        {round + "--above 95 --below 10", "--above"},
        {round + "--above 10 --below -91", "--below"},
        {round + "--above 10", "--below"},
        {round + "--above 30 --below -45 --inner 1 --outer 0.9", "--inner"},
        {round + "--above 30 --below -45 --inner 0.99999 --outer 1", "--inner"},
        {round + "--above 30 --below -45 --fov 180", "--fov"},
        {"lens new -o " + lens + " --name x --round --fisheye --fov 180", "--fisheye or --round"},
        {"lens new -o " + lens + " --name x --fov 180", "--fisheye or --round"},
        {"lens new -o " + lens + " --fisheye --fov 180", "--name"},
        {"lens new -o " + lens + " --name '' --fisheye --fov 180", "--name"},
        {"lens new -o " + lens + " --name \"$(printf 'a\\tb')\" --fisheye --fov 180", "--name"},
        {"lens new -o " + lens + " --name " + std::string(300, 'n') + " --fisheye --fov 180", "--name"},
        {"lens new -o " + (dir / "bad.xml") + " --name x --fisheye --fov 180", ".ivl"},
        {"lens new --name x --fisheye --fov 180", ".ivl"},
        {"lens new -o " + (dir / "no-such-folder/bad.ivl") + " --name x --fisheye --fov 180", "no such folder"},
        {"lens old", "unknown lens subcommand"},
    };
    // Each must fail, name its fault, and leave neither bad.ivl nor bad.ini behind.
    for (const Case& c : cases) {
        const Result r = RunOmbrina(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
        EXPECT_FALSE(fs::exists(lens)) << c.arguments;
        EXPECT_FALSE(fs::exists(dir / "bad.ini")) << c.arguments;
    }

    const std::string kept = dir / "kept.ivl";
    const std::string keptIni = dir / "kept.ini";
    // Each round leaves only one of the pair in place, so the .ivl alone and the .ini alone must
    // each block a new lens without --force.
    for (const std::string& existing : {kept, keptIni}) {
        SCOPED_TRACE(existing);
        // The forced run of the previous round wrote both files; removing them restores a state
        // with only one.
        fs::remove(kept);
        fs::remove(keptIni);
        std::ofstream(existing) << "old contents";
        const std::string make = "lens new -o " + kept + " --name kept --fisheye --fov 180";
        const Result refused = RunOmbrina(make);
        EXPECT_NE(refused.status, 0);
        EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
        EXPECT_EQ(Contents(existing), "old contents");
        // With --force both files are written, and info must then read the new .ivl.
        const Result forced = RunOmbrina(make + " --force");
        EXPECT_EQ(forced.status, 0) << forced.output;
        EXPECT_EQ(RunOmbrina("info " + kept).status, 0);
    }
}

// Both lens new --help and lens --help must list these four options with status 0, and the
// top-level help must mention lens new.
TEST(OmbrinaLensNew, TellsHowToUseIt) {
    for (const char* arguments : {"lens new --help", "lens --help"}) {
        const Result r = RunOmbrina(arguments);
        EXPECT_EQ(r.status, 0) << arguments;
        for (const char* says : {"--projection", "--round", "--above", "--force"})
            EXPECT_NE(r.output.find(says), std::string::npos) << arguments << ": " << says;
    }
    EXPECT_NE(RunOmbrina("--help").output.find("lens new"), std::string::npos);
}

}  // namespace
