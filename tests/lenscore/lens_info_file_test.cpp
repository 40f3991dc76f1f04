/*
 * Tests reading lens description files from a folder, listing them and choosing one by the start
 * of its name. Each test fills its own temporary folder with profiles saved through the
 * lens-profile classes, then adjusted at the XML level: the view type and URL are written, a name
 * is removed, or one element's text is replaced. ListLensInfoFiles, ReadLensInfo and
 * FindLensByNamePrefix are then checked for order, for which files are left out, for refusals that
 * name the offending element, and for defaults when keys are missing.
 */
#include "lens_info_file.h"

#include "lens/lens_profile.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the XXXXXX in place and creates the directory, so the pattern must be a
// writable array. The destructor removes the folder with everything in it.
struct LensFolder {
    fs::path dir;
    LensFolder() {
        char pattern[] = "/tmp/ombrina-lenses-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~LensFolder() { fs::remove_all(dir); }

    // Writes a fisheye profile whose nViewType is overridden and whose URL is optional. A null
    // name removes szLensName, so the key is absent rather than empty. ASSERT failures here leave
    // only this helper.
    void Write(const std::string& file, const char* name, int viewType, const char* url = nullptr) {
        auto profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
        if (name != nullptr) profile->SetLensName(name);
        auto doc = Ref<XmlDocument>::Adopt(CreateXmlDocument());
        ASSERT_EQ(profile->SaveProfile(doc.get()), 1);
        auto root = Ref<XmlElement>::Adopt(doc->GetRoot());
        const std::int32_t kind = viewType;
        ASSERT_EQ(root->WriteInts("nViewType", &kind, 1), 1);
        if (url != nullptr) {
            ASSERT_EQ(root->WriteString("szURL", url), 1);
        }
        if (name == nullptr) {
            ASSERT_EQ(root->RemoveAll("szLensName"), 1);
        }
        doc->SetFileName((dir / file).c_str());
        // Save reports success as 0, whereas the element writes report it as 1.
        ASSERT_EQ(doc->Save(), 0);
    }
};

// Only the .ivl extension counts, in either case. Files with kind −1, a foreign root element, or
// no XML at all are left out. The expected list fixes the order, and the two names beginning 魚眼
// keep their file order.
TEST(LensInfoFile, ListsInRoundsByTheFirstCharacter) {
    LensFolder folder;
    folder.Write("a.ivl", "魚眼レンズ A", 1, "https://example.com/a");
    folder.Write("b.ivl", "Other lens", 2);
    folder.Write("c.ivl", "全方位レンズ", 3);
    folder.Write("d.ivl", "標準レンズ", 0);
    folder.Write("e.IVL", "広角レンズ", 1);
    folder.Write("f.ivl", "魚眼レンズ F", 2);
    folder.Write("g.txt", "全方位 ignored", 3);
    folder.Write("j.ivl", "全方位 without a kind", -1);  // cannot be taken in: not offered
    std::ofstream(folder.dir / "h.ivl") << "<?xml version='1.0'?><Something><szLensName>x</szLensName></Something>";
    std::ofstream(folder.dir / "i.ivl") << "not xml at all";

    const std::vector<LensInfo> lenses = ListLensInfoFiles(folder.dir.string());
    std::vector<std::string> names;
    for (const LensInfo& l : lenses) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"全方位レンズ", "広角レンズ", "魚眼レンズ A", "魚眼レンズ F", "標準レンズ",
                                               "Other lens"}));
    EXPECT_EQ(lenses[2].url, "https://example.com/a");
    EXPECT_EQ(lenses[2].viewType, 1);
    EXPECT_EQ(lenses[0].viewType, 3);
    EXPECT_EQ(lenses[1].path, (folder.dir / "e.IVL").string());
    // Several names may start with the prefix; the index returned is that of the first in listed
    // order.
    EXPECT_EQ(FindLensByNamePrefix(lenses, "魚眼"), 2);
    EXPECT_EQ(FindLensByNamePrefix(lenses, "other"), 5);  // ASCII case ignored
    EXPECT_EQ(FindLensByNamePrefix(lenses, "nothing"), -1);
}

// A shipped-like lens file with one element's text replaced, as a careless editor leaves it.
std::string WriteEdited(const LensFolder& folder, const std::string& file, bool fisheye, const std::string& element,
                        const std::string& text) {
    // Fisheye profiles are saved with kind 1 and round ones with kind 3. The file is then edited
    // as text, so only the chosen element differs from a loadable file.
    Ref<LensProfile> profile = fisheye ? Ref<LensProfile>::Adopt(CreateFisheyeLensProfile())
                                       : Ref<LensProfile>::Adopt(CreateRoundLensProfile());
    profile->SetLensName("edited");
    auto doc = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    EXPECT_EQ(profile->SaveProfile(doc.get()), 1);
    auto root = Ref<XmlElement>::Adopt(doc->GetRoot());
    const std::int32_t kind = fisheye ? 1 : 3;
    EXPECT_EQ(root->WriteInts("nViewType", &kind, 1), 1);
    const std::string path = (folder.dir / file).string();
    doc->SetFileName(path.c_str());
    EXPECT_EQ(doc->Save(), 0);
    std::ifstream in(path, std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), {});
    const std::size_t open = xml.find("<" + element + ">");
    EXPECT_NE(open, std::string::npos) << element;
    // The text starts just past "<element>": for bMirror, 9 characters after the tag's start. It
    // runs up to the next closing tag, and only the element's first occurrence is edited.
    const std::size_t start = open + element.size() + 2;
    xml.replace(start, xml.find("</" + element + ">", start) - start, text);
    std::ofstream(path, std::ios::binary) << xml;
    return path;
}

// Every case rewrites the same file, so the folder holds that one file. Listing must therefore
// return nothing and exactly one problem.
TEST(LensInfoFile, NumbersThatWouldMakeAnUnviewablePanoramaAreRefusedNamingTheElement) {
    LensFolder folder;
    struct Case { bool fisheye; const char* element; const char* text; };
    const Case cases[] = {
        {false, "dAngleAbove", "-1.570796326794897"},  // the upper elevation not above the lower one
        {false, "dAngleBelow", "1.570796326794897"},
        {true, "dVisibleAngleBelow", "1.570796326794897"},
        {false, "dCurveArray", "0.9"},             // the curve falls after its first value
        {true, "dCurveArray", "nan"},
        {false, "dRadiusRatio", "0.3abc"},         // trailing text
        {false, "dRadiusRatio", "0x0.4p0"},        // hexadecimal
        {true, "dAngleAbove", "1.5e"},
        {false, "bMirror", "1x"},
        {false, "nViewType", "3 lens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " = " + c.text);
        const std::string path = WriteEdited(folder, "edited.ivl", c.fisheye, c.element, c.text);
        LensInfo info;
        std::string error;
        EXPECT_FALSE(ReadLensInfo(path, info, error));
        EXPECT_NE(error.find(c.element), std::string::npos) << error;
        // The list leaves it out and says why.
        std::vector<std::string> problems;
        EXPECT_TRUE(ListLensInfoFiles(folder.dir.string(), &problems).empty());
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.element), std::string::npos) << problems[0];
    }
    // The same files with sound numbers load.
    for (bool fisheye : {false, true}) {
        // Spaces around a number are accepted, while trailing text such as "0.3abc" is refused.
        const std::string path = WriteEdited(folder, "edited.ivl", fisheye, "dCurveArray", " 0.0 ");
        LensInfo info;
        std::string error;
        EXPECT_TRUE(ReadLensInfo(path, info, error)) << error;
        EXPECT_EQ(info.viewType, fisheye ? 1 : 3);
    }
}

// Inputs the fuzzers found, kept as they were found: each used to load and convert into a panorama
// that the viewers then refused.
TEST(LensInfoFile, FuzzerFindings) {
    struct Case { const char* file; const char* element; };
    // An unconverted fisheye panorama whose left angle lies 1e-15 beside its right one.
    // An unconverted fisheye panorama with a rim angle of 2.57, so elevations up to ±2.57.
    for (const Case& c : {Case{"unconverted_fisheye_hair_wide_span.ivl", "dAngleLeft"},
                          Case{"unconverted_fisheye_beyond_the_pole.ivl", "dAngleAbove"}}) {
        const std::string path = std::string(OMBRINA_TEST_DATA_DIR) + "/" + c.file;
        // Checked first, so a missing data file fails loudly instead of passing as a refusal.
        ASSERT_TRUE(fs::exists(path)) << path;
        LensInfo info;
        std::string error;
        EXPECT_FALSE(ReadLensInfo(path, info, error)) << c.file;
        EXPECT_NE(error.find(c.element), std::string::npos) << error;
    }
}

// A file without a name still reads, with name and URL empty and dontConvert false. A missing file
// fails with a message, and a missing folder simply lists nothing.
TEST(LensInfoFile, MissingKeysAndBadFiles) {
    LensFolder folder;
    folder.Write("nameless.ivl", nullptr, 1);
    LensInfo info;
    std::string error;
    ASSERT_TRUE(ReadLensInfo((folder.dir / "nameless.ivl").string(), info, error));
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.url, "");
    EXPECT_FALSE(info.dontConvert);
    EXPECT_EQ(info.rootName, "FisheyeLensProfile");
    EXPECT_FALSE(ReadLensInfo((folder.dir / "absent.ivl").string(), info, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(ListLensInfoFiles((folder.dir / "no-such-folder").string()).empty());
}

}  // namespace
