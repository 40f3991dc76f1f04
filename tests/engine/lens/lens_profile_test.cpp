/*
 * Tests the lens profile classes by round-tripping them through XML: profiles are saved to an
 * in-memory document and turned into text, the text is edited by string surgery, then parsed and
 * loaded back. Helpers build the saved text (SavedText, DocumentText), cut or rewrite elements
 * (Without, Replaced), and load text into a profile (LoadFromText). The cases cover default output
 * order, required versus optional elements, strict number parsing and range checks, partial or
 * failed loads, curve rebuilding, cloning, and file output with a multi-byte lens name. Both round
 * and fisheye profiles go through the common LensProfile interface where the behaviour is shared.
 */
#include "lens/lens_profile.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"
#include "xml/xml_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using xml_test::ReadBytes;
using xml_test::TempFolder;

// Default upper elevation. Saved text prints it with 15 decimals as 1.570796326794897, so a value
// read back is only compared within 1e-15 of this.
constexpr double kHalfPi = 1.5707963267948966;
// Declaration for hand-written documents in the fewer-curve-values test; the text written by
// DocumentText carries kTextDeclaration instead.
const std::string kDeclaration = "<?xml version='1.0' encoding='Shift_JIS'?>";
// What the text of a document in memory declares: it is UTF-8.
const std::string kTextDeclaration = "<?xml version='1.0' encoding='UTF-8'?>";
// Fifteen bytes; the long-name test takes suffixes of this at 3-byte steps so every piece starts
// on a character boundary.
const char kJapaneseName[] = "\xe6\xa8\x99\xe6\xba\x96\xe3\x83\xac\xe3\x83\xb3\xe3\x82\xba";  // 標準レンズ

// Empty text gives the self-closing form, matching how a profile saves an empty szLensName as
// "<szLensName/>".
std::string Element(const std::string& name, const std::string& text) {
    return text.empty() ? "<" + name + "/>" : "<" + name + ">" + text + "</" + name + ">";
}

// Eleven values from 0 to 1 in steps of 0.1, printed with 15 decimals: the straight-line curve a
// new profile saves.
std::string DefaultCurveText() {
    const char* values[] = {"0.000000000000000", "0.100000000000000", "0.200000000000000", "0.300000000000000",
                            "0.400000000000000", "0.500000000000000", "0.600000000000000", "0.700000000000000",
                            "0.800000000000000", "0.900000000000000", "1.000000000000000"};
    std::string text;
    for (const char* v : values) text += Element("dCurveArray", v);
    return text;
}

// Two-call size query: the first call with a null buffer returns the size including the
// terminating null, the second fills the buffer and must return that same count. Failure yields
// "<failed>" so comparisons report a mismatch rather than crash.
std::string DocumentText(const XmlDocument& document) {
    const int needed = document.GetXmlText(nullptr, 0);
    std::string text(static_cast<std::size_t>(needed > 0 ? needed : 1), '\0');
    if (needed <= 0 || document.GetXmlText(text.data(), needed) != needed) return "<failed>";
    // Drops the terminating null counted in `needed`.
    text.pop_back();
    return text;
}

// SaveProfile returns 1 on success; any other result or a failed document creation gives
// "<failed>".
std::string SavedText(const LensProfile& profile) {
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    if (!document || profile.SaveProfile(document.get()) != 1) return "<failed>";
    return DocumentText(*document);
}

// -100 keeps a parse failure apart from LoadProfile's own 0 (refused) and 1 (loaded).
int LoadFromText(LensProfile& profile, const std::string& text) {
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(ParseXmlDocument(text.c_str()));
    if (!document) return -100;
    return profile.LoadProfile(document.get());
}

// The saved text of a new profile with `element` taken out (every occurrence) or its text replaced.
std::string Without(std::string text, const std::string& name) {
    // Repeats until neither form is left, so all eleven dCurveArray elements go at once. The open
    // form is erased through the first matching close tag after it.
    for (;;) {
        const std::size_t open = text.find("<" + name + ">");
        const std::size_t empty = text.find("<" + name + "/>");
        if (open != std::string::npos) {
            const std::string close = "</" + name + ">";
            text.erase(open, text.find(close, open) + close.size() - open);
        } else if (empty != std::string::npos) {
            // Length of "<" + name + "/>": for szLensName, 10 + 3 = 13 bytes.
            text.erase(empty, name.size() + 3);
        } else {
            return text;
        }
    }
}

// Sets the text of the first occurrence only. A self-closing or absent element leaves the text
// unchanged, which callers check for.
std::string Replaced(std::string text, const std::string& name, const std::string& value) {
    const std::size_t open = text.find("<" + name + ">");
    if (open == std::string::npos) return text;
    // Skips the "<" and ">" around the name: for bMirror, open + 7 + 2.
    const std::size_t start = open + name.size() + 2;
    text.replace(start, text.find("</" + name + ">", start) - start, value);
    return text;
}

// Adopt takes over the reference the Create function returns, so the profile is freed when the Ref
// goes out of scope.
Ref<RoundLensProfile> NewRound() { return Ref<RoundLensProfile>::Adopt(CreateRoundLensProfile()); }
Ref<FisheyeLensProfile> NewFisheye() { return Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile()); }
Ref<LensProfile> NewProfile(bool fisheye) {
    return fisheye ? Ref<LensProfile>::Adopt(CreateFisheyeLensProfile()) : Ref<LensProfile>::Adopt(CreateRoundLensProfile());
}

// The element order is fixed; a round profile writes an empty name as self-closing and the
// in-memory declaration says UTF-8.
TEST(LensProfile, NewRoundProfileSavesTheDefaultsInOrder) {
    Ref<RoundLensProfile> profile = NewRound();
    ASSERT_TRUE(profile);
    const std::string expected = kTextDeclaration + "\n<RoundLensProfile>" + Element("dRadiusRatio", "0.300000000000000") +
                                 Element("dAngleAbove", "1.570796326794897") +
                                 Element("dAngleBelow", "-1.570796326794897") + Element("bMirror", "0") +
                                 DefaultCurveText() + Element("szLensName", "") + Element("nLensType", "0") +
                                 Element("bDontConvert", "0") + Element("dAngleLeft", "0.000000000000000") +
                                 Element("dAngleRight", "0.000000000000000") + "</RoundLensProfile>\n";
    EXPECT_EQ(SavedText(*profile), expected);
}

// A fisheye profile writes no dRadiusRatio, dAngleBelow or bMirror, has nLensType 1, and adds the
// four visible-angle elements.
TEST(LensProfile, NewFisheyeProfileSavesTheDefaultsInOrder) {
    Ref<FisheyeLensProfile> profile = NewFisheye();
    ASSERT_TRUE(profile);
    const std::string expected =
        kTextDeclaration + "\n<FisheyeLensProfile>" + Element("dAngleAbove", "1.570796326794897") + DefaultCurveText() +
        Element("szLensName", "") + Element("nLensType", "1") + Element("dVisibleAngleAbove", "1.570796326794897") +
        Element("dVisibleAngleBelow", "-1.570796326794897") + Element("dVisibleAngleLeft", "0.000000000000000") +
        Element("dVisibleAngleRight", "0.000000000000000") + Element("bDontConvert", "0") +
        Element("dAngleLeft", "0.000000000000000") + Element("dAngleRight", "0.000000000000000") +
        "</FisheyeLensProfile>\n";
    EXPECT_EQ(SavedText(*profile), expected);
}

// Any nonzero flag is written as 1, and any nonzero text read back is stored as 1.
TEST(LensProfile, FlagsAreStoredAsOne) {
    Ref<RoundLensProfile> profile = NewRound();
    profile->bMirror = 7;
    profile->bDontConvert = -3;
    const std::string text = SavedText(*profile);
    EXPECT_NE(text.find("<bMirror>1</bMirror>"), std::string::npos);
    EXPECT_NE(text.find("<bDontConvert>1</bDontConvert>"), std::string::npos);
    Ref<RoundLensProfile> loaded = NewRound();
    ASSERT_EQ(LoadFromText(*loaded, Replaced(Replaced(text, "bMirror", "5"), "bDontConvert", "-2")), 1);
    EXPECT_EQ(loaded->bMirror, 1);
    EXPECT_EQ(loaded->bDontConvert, 1);
}

// Writes to disk and checks the file with external tools if present, then reloads it and compares
// every field.
TEST(LensProfile, SavedFileWithJapaneseNameIsValidShiftJisAndLoadsBackEqual) {
    TempFolder folder;
    const std::string path = folder.File("lens.ivl");
    Ref<FisheyeLensProfile> profile = NewFisheye();
    profile->SetLensName(kJapaneseName);
    profile->dAngleAbove = 1.8;
    const double curve[kCurvePoints] = {0, 0.12, 0.23, 0.35, 0.45, 0.55, 0.64, 0.73, 0.81, 0.9, 1};
    std::memcpy(profile->dCurveArray, curve, sizeof curve);
    ASSERT_EQ(profile->BuildCurve(), 1);
    profile->dVisibleAngleBelow = -0.25;
    profile->dVisibleAngleLeft = 0.5;
    profile->dVisibleAngleRight = 5.75;
    profile->bDontConvert = 1;
    profile->dAngleLeft = 1.25;
    profile->dAngleRight = 4.5;
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_EQ(profile->SaveProfile(document.get()), 1);
    document->SetFileName(path.c_str());
    // Save reports success with 0, unlike SaveProfile which returns 1.
    ASSERT_EQ(document->Save(), 0);

    // The tool check is skipped when xmllint or iconv is missing; the reload below runs either
    // way.
    if (xml_test::HaveTool("xmllint") && xml_test::HaveTool("iconv")) {
        EXPECT_EQ(xml_test::Run("xmllint --noout '" + path + "' 2>&1"), 0);
        std::string converted;
        // Converting from Shift_JIS must recover the original UTF-8 name, so the file bytes are in
        // that encoding.
        ASSERT_EQ(xml_test::Run("iconv -f SHIFT_JIS -t UTF-8 '" + path + "'", &converted), 0);
        EXPECT_NE(converted.find(std::string("<szLensName>") + kJapaneseName + "</szLensName>"), std::string::npos);
    }

    Ref<XmlDocument> opened = Ref<XmlDocument>::Adopt(OpenXmlDocument(path.c_str()));
    ASSERT_TRUE(opened);
    Ref<FisheyeLensProfile> loaded = NewFisheye();
    ASSERT_EQ(loaded->LoadProfile(opened.get()), 1);
    EXPECT_STREQ(loaded->GetLensName(), kJapaneseName);
    EXPECT_EQ(loaded->dAngleAbove, 1.8);
    for (int i = 0; i < kCurvePoints; ++i) EXPECT_EQ(loaded->dCurveArray[i], curve[i]) << i;
    // dVisibleAngleAbove was left at its default, so it was printed rounded to 15 decimals.
    EXPECT_NEAR(loaded->dVisibleAngleAbove, kHalfPi, 1e-15);
    EXPECT_EQ(loaded->dVisibleAngleBelow, -0.25);
    EXPECT_EQ(loaded->dVisibleAngleLeft, 0.5);
    EXPECT_EQ(loaded->dVisibleAngleRight, 5.75);
    EXPECT_EQ(loaded->bDontConvert, 1);
    EXPECT_EQ(loaded->dAngleLeft, 1.25);
    EXPECT_EQ(loaded->dAngleRight, 4.5);
    EXPECT_TRUE(loaded->IsCurveInUse());
    // The rebuilt curve must match the original at each sampled point exactly, not just within a
    // tolerance.
    for (double t = 0; t <= 1; t += 0.05) EXPECT_EQ(loaded->EvaluateCurve(t), profile->EvaluateCurve(t)) << t;

    // Saved again, the loaded profile gives the same file.
    Ref<XmlDocument> again = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_EQ(loaded->SaveProfile(again.get()), 1);
    again->SetFileName(folder.File("again.ivl").c_str());
    ASSERT_EQ(again->Save(), 0);
    // Byte equality shows that loading then saving is stable, including number formatting and name
    // encoding.
    EXPECT_EQ(ReadBytes(folder.File("again.ivl")), ReadBytes(path));
}

// Every required element missing fails the load; every optional one missing keeps the field.
TEST(LensProfile, RequiredAndOptionalElements) {
    // `required` tells whether removing that element must make LoadProfile return 0.
    struct Case { bool fisheye; const char* element; bool required; };
    const Case cases[] = {
        {false, "dRadiusRatio", true},       {false, "dAngleAbove", true},       {false, "dAngleBelow", true},
        {false, "bMirror", true},            {false, "dCurveArray", true},       {false, "szLensName", true},
        {false, "bDontConvert", false},      {false, "dAngleLeft", false},       {false, "dAngleRight", false},
        {false, "nLensType", false},         {true, "dAngleAbove", true},        {true, "dCurveArray", true},
        {true, "szLensName", true},          {true, "dVisibleAngleAbove", true}, {true, "dVisibleAngleBelow", true},
        {true, "dVisibleAngleLeft", false},  {true, "dVisibleAngleRight", false}, {true, "bDontConvert", false},
        {true, "dAngleLeft", false},         {true, "dAngleRight", false},       {true, "nLensType", false},
    };
    for (const Case& c : cases) {
        Ref<LensProfile> source = NewProfile(c.fisheye);
        // The source writes non-default optional values, and the target starts from different
        // sentinels, so each check shows whether an element was read or skipped.
        source->bDontConvert = 1;
        source->dAngleLeft = 2.0;
        source->dAngleRight = 3.0;
        const std::string text = Without(SavedText(*source), c.element);
        // Confirms that Without removed every occurrence before loading.
        ASSERT_EQ(text.find(std::string("<") + c.element), std::string::npos) << c.element;
        Ref<LensProfile> target = NewProfile(c.fisheye);
        target->bDontConvert = 0;
        target->dAngleLeft = -1.0;
        target->dAngleRight = -1.0;
        // -9.0 differs from the source default 0.0, so keeping it proves dVisibleAngleLeft was
        // skipped when missing.
        if (c.fisheye) static_cast<FisheyeLensProfile&>(*target).dVisibleAngleLeft = -9.0;
        Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(ParseXmlDocument(text.c_str()));
        ASSERT_TRUE(document);
        EXPECT_EQ(target->LoadProfile(document.get()), c.required ? 0 : 1) << c.fisheye << ' ' << c.element;
        // A refused load may have stored some fields already, so only successful loads are checked
        // further.
        if (c.required) continue;
        const std::string name = c.element;
        EXPECT_EQ(target->bDontConvert, name == "bDontConvert" ? 0 : 1) << c.element;
        EXPECT_EQ(target->dAngleLeft, name == "dAngleLeft" ? -1.0 : 2.0) << c.element;
        EXPECT_EQ(target->dAngleRight, name == "dAngleRight" ? -1.0 : 3.0) << c.element;
        if (c.fisheye) {
            EXPECT_EQ(static_cast<FisheyeLensProfile&>(*target).dVisibleAngleLeft,
                      name == "dVisibleAngleLeft" ? -9.0 : 0.0);
        }
    }
}

// The removed szLensName makes the load fail after dRadiusRatio and the curve values have been
// read.
TEST(LensProfile, FailedLoadKeepsTheFieldsReadSoFarAndTheOldCurve) {
    Ref<RoundLensProfile> profile = NewRound();
    std::string text = Without(SavedText(*NewRound()), "szLensName");
    text = Replaced(text, "dRadiusRatio", "0.5");
    // Replaced touches only the first dCurveArray, so the values become 0.2, 0.1, 0.2, and so on.
    text = Replaced(text, "dCurveArray", "0.2");  // the first value
    EXPECT_EQ(LoadFromText(*profile, text), 0);
    EXPECT_EQ(profile->dRadiusRatio, 0.5);
    EXPECT_EQ(profile->dCurveArray[0], 0.2);
    // The stored value changed but the evaluated curve is still the straight line: a failed load
    // does not rebuild the curve.
    EXPECT_NEAR(profile->EvaluateCurve(0.0), 0.0, 1e-15);  // the curve did not follow
    EXPECT_NEAR(profile->EvaluateCurve(0.5), 0.5, 1e-15);
    // Both a null document and one with no root are refused.
    EXPECT_EQ(profile->LoadProfile(nullptr), 0);
    Ref<XmlDocument> empty = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    EXPECT_EQ(profile->LoadProfile(empty.get()), 0);
}

// Only two curve values and none of the optional elements: the load still succeeds.
TEST(LensProfile, FewerCurveValuesFillOnlyTheFirstOnes) {
    Ref<FisheyeLensProfile> profile = NewFisheye();
    for (double& v : profile->dCurveArray) v = 0.5;
    const std::string text = kDeclaration + "<FisheyeLensProfile><dAngleAbove>1.2</dAngleAbove><dCurveArray>0.1" +
                             "</dCurveArray><dCurveArray>0.2</dCurveArray><szLensName>x</szLensName>" +
                             "<dVisibleAngleAbove>1</dVisibleAngleAbove><dVisibleAngleBelow>-1</dVisibleAngleBelow>" +
                             "</FisheyeLensProfile>";
    ASSERT_EQ(LoadFromText(*profile, text), 1);
    EXPECT_EQ(profile->dCurveArray[0], 0.1);
    EXPECT_EQ(profile->dCurveArray[1], 0.2);
    // Positions without an element keep their earlier 0.5.
    for (int i = 2; i < kCurvePoints; ++i) EXPECT_EQ(profile->dCurveArray[i], 0.5) << i;
    // A successful load rebuilds the curve from all eleven stored values, so the value at 0 is now
    // 0.1.
    EXPECT_NEAR(profile->EvaluateCurve(0.0), 0.1, 1e-15);
}

// Each extra element is inserted before the original so it comes first in the document.
TEST(LensProfile, DuplicatedElementsAreReadFromTheFirst) {
    Ref<RoundLensProfile> profile = NewRound();
    std::string text = SavedText(*NewRound());
    text.insert(text.find("<dRadiusRatio>"), "<dRadiusRatio>0.25</dRadiusRatio>");
    text.insert(text.find("<szLensName/>"), "<szLensName>first</szLensName>");
    ASSERT_EQ(LoadFromText(*profile, text), 1);
    EXPECT_EQ(profile->dRadiusRatio, 0.25);
    EXPECT_STREQ(profile->GetLensName(), "first");
}

TEST(LensProfile, UnusableValuesFailTheLoad) {
    struct Case { bool fisheye; const char* element; const char* text; bool loads; };
    const Case cases[] = {
        {false, "dRadiusRatio", "nan", false},   {false, "dRadiusRatio", "inf", false},
        {false, "dRadiusRatio", "1e999", false}, {false, "dRadiusRatio", "-0.1", false},
        {false, "dRadiusRatio", "1.0", false},   {false, "dRadiusRatio", "0.99", true},
        // Numbers are read strictly: one plain decimal number, white space around it at most.
        {false, "dRadiusRatio", "junk", false},  {false, "dRadiusRatio", "0.3abc", false},
        {false, "dRadiusRatio", "0x0.4p0", false}, {false, "dRadiusRatio", "", false},
        {false, "dRadiusRatio", " 0.25\n", true}, {false, "dRadiusRatio", "+2.5e-1", true},
        {false, "bMirror", "1x", false},         {false, "bMirror", "0x1", false},
        {false, "bDontConvert", "1.0", false},   {false, "bMirror", " 1 ", true},
        // The upper elevation must lie above the lower one.
        {false, "dAngleBelow", "1.570796326794897", false}, {false, "dAngleAbove", "-1.2", true},
        {false, "dAngleAbove", "-1.570796326794897", false},
        {true, "dVisibleAngleBelow", "1.570796326794897", false},
        {true, "dVisibleAngleAbove", "-1.570796326794897", false},
        {false, "dAngleAbove", "2.0", false},    {false, "dAngleBelow", "-1.6", false},
        {false, "dAngleBelow", "-1.5707963267948970", true},
        {false, "dCurveArray", "nan", false},    {false, "dCurveArray", "5.0", false},  // falls after it
        {false, "dCurveArray", "-5.0", true},    {false, "dCurveArray", "0x0", false},
        {false, "dAngleLeft", "inf", false},     {false, "dAngleRight", "-nan", false},
        {false, "dAngleRight", "12.5", true},    {true, "dAngleAbove", "0", false},
        {true, "dAngleAbove", "-0.5", false},    {true, "dAngleAbove", "3.2", false},
        {true, "dAngleAbove", "3.141592653589793", true},
        {true, "dVisibleAngleAbove", "1.6", false},
        {true, "dVisibleAngleLeft", "nan", false},
        {true, "dCurveArray", "1e308", false},   // the curve falls after it
        {true, "dAngleLeft", "1e999", false},
        // Spans a viewer could not show: a rim angle or elevation band under 0.01, or left and
        // right angles that differ by less (equal ones are the full circle).
        {true, "dAngleAbove", "0.001", false},   {true, "dAngleAbove", "0.01", true},
        {false, "dAngleBelow", "1.565", false},  {false, "dAngleBelow", "1.56", true},
        {true, "dAngleLeft", "0.000000000000001", false}, {false, "dAngleLeft", "-0.005", true},
        {false, "dAngleLeft", "0.005", false},   {false, "dAngleLeft", "6.283185307179590", false}, {false, "dAngleLeft", "6.2831853", true},
    };
    // Each case edits one element of a freshly saved profile of its kind and loads the result back
    // into that same profile.
    for (const Case& c : cases) {
        Ref<LensProfile> profile = NewProfile(c.fisheye);
        const std::string saved = SavedText(*profile);
        const std::string text = Replaced(saved, c.element, c.text);
        // Guards against a case whose element this profile kind saves as self-closing or not at
        // all, where Replaced would change nothing.
        ASSERT_NE(text, saved) << c.element;
        Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(ParseXmlDocument(text.c_str()));
        ASSERT_TRUE(document);
        EXPECT_EQ(profile->LoadProfile(document.get()), c.loads ? 1 : 0) << c.element << ' ' << c.text;
        // A refusal names the element it stopped at, for the message the user sees.
        if (c.loads) {
            // ReadProblem is empty after a successful load.
            EXPECT_EQ(profile->ReadProblem(), "") << c.element << ' ' << c.text;
        } else {
            EXPECT_NE(profile->ReadProblem().find(c.element), std::string::npos) << profile->ReadProblem();
        }
        // Even when the load is refused, no non-finite value is stored in the curve array.
        for (double v : profile->dCurveArray) EXPECT_TRUE(std::isfinite(v)) << c.element << ' ' << c.text;
        if (!c.loads && std::string(c.element) == "dCurveArray") {
            // Whatever was read, no curve of non-finite numbers is ever evaluated.
            EXPECT_TRUE(std::isfinite(profile->EvaluateCurve(0.35))) << c.text;
        }
    }
}

// IsCurveInUse is worked out again on each load from the values read, not kept from before.
TEST(LensProfile, CurveInUseFollowsTheValues) {
    Ref<FisheyeLensProfile> profile = NewFisheye();
    EXPECT_FALSE(profile->IsCurveInUse());
    // The defaults written as text and read back are still the straight curve.
    const std::string text = SavedText(*profile);
    ASSERT_EQ(LoadFromText(*profile, text), 1);
    EXPECT_FALSE(profile->IsCurveInUse());
    profile->dCurveArray[4] = 0.41;
    ASSERT_EQ(LoadFromText(*profile, SavedText(*profile)), 1);
    EXPECT_TRUE(profile->IsCurveInUse());
    ASSERT_EQ(LoadFromText(*profile, text), 1);
    EXPECT_FALSE(profile->IsCurveInUse());
}

TEST(LensProfile, DefaultCurveIsTheStraightLine) {
    Ref<RoundLensProfile> profile = NewRound();
    // The default curve is the identity even outside 0 to 1, checked here from -0.5 to 1.5.
    for (double t = -0.5; t <= 1.5; t += 0.01) EXPECT_NEAR(profile->EvaluateCurve(t), t, 1e-12) << t;
    // InvertCurve undoes EvaluateCurve, so the identity maps 0.25 to itself.
    EXPECT_NEAR(profile->InvertCurve(0.25), 0.25, 1e-11);
}

TEST(LensProfile, CloneCopiesEveryStoredFieldAndBuildsItsOwnCurve) {
    Ref<RoundLensProfile> round = NewRound();
    round->dRadiusRatio = 0.4;
    round->dAngleAbove = 1.2;
    round->dAngleBelow = -0.3;
    round->bMirror = 1;
    round->dCurveArray[3] = 0.33;
    round->SetLensName("Ring");
    round->bDontConvert = 1;
    round->dAngleLeft = 0.7;
    round->dAngleRight = 5.1;
    ASSERT_EQ(round->BuildCurve(), 1);
    // Clone returns a new object whose only reference Adopt takes over, hence RefCount 1.
    Ref<RoundLensProfile> copy = Ref<RoundLensProfile>::Adopt(round->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->RefCount(), 1);
    EXPECT_EQ(SavedText(*copy), SavedText(*round));
    EXPECT_EQ(copy->EvaluateCurve(0.3), round->EvaluateCurve(0.3));
    copy->dCurveArray[3] = 0.9;
    ASSERT_EQ(copy->BuildCurve(), 1);
    // Rebuilding the copy's curve leaves the original's results unchanged, so the two do not share
    // curve data.
    EXPECT_NE(copy->EvaluateCurve(0.3), round->EvaluateCurve(0.3));

    Ref<FisheyeLensProfile> fisheye = NewFisheye();
    fisheye->dAngleAbove = 1.9;
    fisheye->dVisibleAngleLeft = 0.1;
    fisheye->dVisibleAngleRight = 6.0;
    fisheye->dCurveArray[10] = 0.95;
    Ref<FisheyeLensProfile> fisheyeCopy = Ref<FisheyeLensProfile>::Adopt(fisheye->Clone());
    ASSERT_TRUE(fisheyeCopy);
    EXPECT_EQ(SavedText(*fisheyeCopy), SavedText(*fisheye));
    // The fisheye original never called BuildCurve after its edit, yet the clone reflects the
    // changed value.
    EXPECT_TRUE(fisheyeCopy->IsCurveInUse());  // rebuilt from the changed values

    // A curve value that is not a number cannot be cloned into a working profile.
    fisheye->dCurveArray[2] = std::numeric_limits<double>::quiet_NaN();
    // With a NaN in the curve array, Clone, BuildCurve and SaveProfile all refuse, and the profile
    // no longer has a curve.
    EXPECT_EQ(fisheye->Clone(), nullptr);
    EXPECT_EQ(fisheye->BuildCurve(), 0);
    EXPECT_FALSE(fisheye->HasCurve());
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    EXPECT_EQ(fisheye->SaveProfile(document.get()), 0);  // nor saved
}

TEST(LensProfile, NamesAndTypes) {
    Ref<RoundLensProfile> round = NewRound();
    Ref<FisheyeLensProfile> fisheye = NewFisheye();
    // A new profile has a null name, not an empty string.
    EXPECT_EQ(round->GetLensName(), nullptr);
    round->SetLensName("Lens A");
    EXPECT_STREQ(round->GetLensName(), "Lens A");
    // Among the ids 0 to 20, each kind answers true to exactly one, and the two kinds answer to
    // different ids.
    for (int id = 0; id < 21; ++id) {
        EXPECT_EQ(round->IsKindOf(id), id == 6) << id;
        EXPECT_EQ(fisheye->IsKindOf(id), id == 7) << id;
    }
    EXPECT_EQ(round->SaveProfile(nullptr), 0);
    // Saving replaces whatever root the document had.
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_EQ(round->SaveProfile(document.get()), 1);
    ASSERT_EQ(fisheye->SaveProfile(document.get()), 1);
    // GetRoot hands out a reference, which Adopt releases when root goes out of scope.
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
    EXPECT_STREQ(root->GetName(), "FisheyeLensProfile");
    EXPECT_EQ(DocumentText(*document).find("RoundLensProfile"), std::string::npos);
    // A name that is not UTF-8 cannot be written.
    round->SetLensName("\xff\xfe");
    EXPECT_EQ(round->SaveProfile(document.get()), 0);
}

TEST(LensProfile, LongNamesAreCutAtACharacterBoundary) {
    std::string longName;
    // The appended suffixes are 15, 12, 9, 6 and 3 bytes long in turn, so 100 rounds give 20 * 45
    // = 900 bytes.
    for (int i = 0; i < 100; ++i) longName += kJapaneseName + (i % 5) * 3;  // 3-byte characters
    // bMirror is already 0 in a new round profile, so this replacement leaves the text as it was.
    std::string text = Replaced(SavedText(*NewRound()), "bMirror", "0");
    // 13 is the length of "<szLensName/>".
    text.replace(text.find("<szLensName/>"), 13, "<szLensName>" + longName + "</szLensName>");
    Ref<RoundLensProfile> profile = NewRound();
    ASSERT_EQ(LoadFromText(*profile, text), 1);
    const std::string name = profile->GetLensName();
    // A loaded name is cut to 255 bytes, which is 85 whole 3-byte characters, so the kept part is
    // an exact prefix of the original.
    EXPECT_EQ(name.size(), 255u);
    EXPECT_EQ(longName.compare(0, name.size(), name), 0);
    profile->SetLensName(longName.c_str());
    // A name set directly is expected to keep 258 bytes, a different limit from the one applied on
    // load.
    EXPECT_EQ(std::strlen(profile->szLensName), 258u);
}

}  // namespace
