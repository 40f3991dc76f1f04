/*
 * Checks how round and fisheye lenses write their geometry into an XML lock document and read it
 * back, and how a lens is built from a profile document paired with a lock document. Each test
 * makes a lens through a factory that takes a profile, sets fields, calls SaveLock or LoadLock,
 * and then inspects either the root element's text or the lens fields. SaveLock and LoadLock
 * return 1 on success and 0 on failure. A failed read keeps the values it took before the element
 * that stopped it. The helpers parse text, turn the root into a string, and build the profile and
 * lock documents that the later tests share.
 */
#include "picture/bitmap.h"
#include "lens/fisheye_lens.h"
#include "record/panorama.h"
#include "lens/round_lens.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The angles the default fisheye profile gives a new lens appear in its lock as this value printed
// with 15 decimals, 1.570796326794897.
constexpr double kHalfPi = 1.5707963267948966;

// Adopt takes the reference ParseXmlDocument hands out without adding one. The result is empty
// when the text does not parse, which the tests check with ASSERT_TRUE.
Ref<XmlDocument> Parse(const std::string& text) { return Ref<XmlDocument>::Adopt(ParseXmlDocument(text.c_str())); }

// Returns the root element serialised as text, or an empty string when the document has no root.
std::string RootText(XmlDocument* document) {
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
    if (!root) return {};
    // The first call passes no buffer and only asks for the length. The second call fills a buffer
    // one byte longer, to make room for the terminator, and the resize then drops that byte. For a
    // 40-character root the buffer is 41 bytes and the string ends at 40.
    const int length = root->GetXmlText(nullptr, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    root->GetXmlText(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// True when each of `parts` occurs in `text`, in this order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts) {
    // Each search starts just past the end of the previous match, so the parts must appear in the
    // given order and must not overlap. For "ab" then "b" in the text "ab", the second search
    // starts at 2 and fails.
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, at);
        if (found == std::string::npos) return ::testing::AssertionFailure() << "\"" << part << "\" not in order in " << text;
        at = found + part.size();
    }
    return ::testing::AssertionSuccess();
}

// The local profile reference is dropped on return, while the lens holds its own.
Ref<RoundLens> NewRoundLens() {
    Ref<RoundLensProfile> profile = Ref<RoundLensProfile>::Adopt(CreateRoundLensProfile());
    return Ref<RoundLens>::Adopt(CreateRoundLens(profile.get()));
}

Ref<FisheyeLens> NewFisheyeLens() {
    Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
    return Ref<FisheyeLens>::Adopt(CreateFisheyeLens(profile.get()));
}

// Gives every stored field a distinct value that differs from the defaults, including a negative
// centre y and a negative lower limit. A lock that swapped or dropped a field would then fail the
// order check.
void SetRoundGeometry(RoundLens& lens) {
    lens.ptCenter = {321, -7};
    lens.nRadiusInner = 72;
    lens.nRadiusOuter = 240;
    lens.dAngleNorthDirection = 0.3;
    lens.dAngleRight = 0.25;
    lens.dAngleLeft = 6.0;
    lens.dAngleAbove = 0.5;
    lens.dAngleBelow = -1.25;
    lens.bReverseVertical = 1;
    lens.sizeImage = {640, 480};
}

TEST(LensLock, RoundLockHoldsTheFieldsInOrder) {
    Ref<RoundLens> lens = NewRoundLens();
    ASSERT_TRUE(lens);
    SetRoundGeometry(*lens);
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_TRUE(document);
    // A root is created first so the test can see that SaveLock replaces an existing root rather
    // than adding a second one beside it.
    ASSERT_EQ(document->CreateRoot("Previous"), 1);
    ASSERT_EQ(lens->SaveLock(document.get()), 1);
    const std::string text = RootText(document.get());
    // Doubles are written with 15 digits after the point, and nLensType 0 marks a round lens.
    // sizeImage comes last and is written only when it is known.
    EXPECT_TRUE(InOrder(text, {"<RoundLensLock>", "<ptCenter.x>321</ptCenter.x>", "<ptCenter.y>-7</ptCenter.y>",
                               "<nRadiusInner>72</nRadiusInner>", "<nRadiusOuter>240</nRadiusOuter>",
                               "<dAngleNorthDirection>0.300000000000000</dAngleNorthDirection>",
                               "<dAngleRight>0.250000000000000</dAngleRight>",
                               "<dAngleLeft>6.000000000000000</dAngleLeft>",
                               "<dAngleAbove>0.500000000000000</dAngleAbove>",
                               "<dAngleBelow>-1.250000000000000</dAngleBelow>",
                               "<bReverseVertical>1</bReverseVertical>", "<nLensType>0</nLensType>",
                               "<sizeImage.cx>640</sizeImage.cx>", "<sizeImage.cy>480</sizeImage.cy>",
                               "</RoundLensLock>"}));
    EXPECT_EQ(text.find("Previous"), std::string::npos);  // the old root was replaced
}

// Only the centre, outer radius, north direction and size are set. The four angle limits written
// come from the default profile: a rim angle of π/2 gives right = 2π − π/2 = 4.712388980384690,
// and left, above and below at ±π/2.
TEST(LensLock, FisheyeLockHoldsTheFieldsInOrder) {
    Ref<FisheyeLens> lens = NewFisheyeLens();
    ASSERT_TRUE(lens);
    lens->ptCenter = {100, 200};
    lens->nRadiusOuter = 150;
    lens->dAngleNorthDirection = kHalfPi;
    lens->sizeImage = {300, 400};
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_TRUE(document);
    ASSERT_EQ(lens->SaveLock(document.get()), 1);
    const std::string text = RootText(document.get());
    // nLensType 1 marks a fisheye lock.
    EXPECT_TRUE(InOrder(text, {"<FisheyeLensLock>", "<ptCenter.x>100</ptCenter.x>", "<ptCenter.y>200</ptCenter.y>",
                               "<nRadiusOuter>150</nRadiusOuter>",
                               "<dAngleNorthDirection>1.570796326794897</dAngleNorthDirection>",
                               "<dAngleRight>4.712388980384690</dAngleRight>",
                               "<dAngleLeft>1.570796326794897</dAngleLeft>",
                               "<dAngleAbove>1.570796326794897</dAngleAbove>",
                               "<dAngleBelow>-1.570796326794897</dAngleBelow>", "<nLensType>1</nLensType>",
                               "<sizeImage.cx>300</sizeImage.cx>", "<sizeImage.cy>400</sizeImage.cy>",
                               "</FisheyeLensLock>"}));
    // A fisheye lock carries no inner radius and no vertical flip.
    EXPECT_EQ(text.find("nRadiusInner"), std::string::npos);
    EXPECT_EQ(text.find("bReverseVertical"), std::string::npos);
}

TEST(LensLock, UnknownPhotoSizeIsNotWritten) {
    // A size with either member zero counts as unknown, and then neither member is written.
    const LensSize sizes[] = {{0, 0}, {640, 0}, {0, 480}};
    for (const LensSize& size : sizes) {
        Ref<RoundLens> lens = NewRoundLens();
        ASSERT_TRUE(lens);
        lens->sizeImage = size;
        Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
        ASSERT_EQ(lens->SaveLock(document.get()), 1);
        EXPECT_EQ(RootText(document.get()).find("sizeImage"), std::string::npos) << size.cx << "x" << size.cy;
    }
}

TEST(LensLock, LocksRoundTrip) {
    Ref<RoundLens> lens = NewRoundLens();
    ASSERT_TRUE(lens);
    SetRoundGeometry(*lens);
    // 2/3 has no exact 15-decimal form, so the loaded value may differ in the last bit.
    // EXPECT_NEAR allows for 1e-15.
    lens->dAngleNorthDirection = 2.0 / 3.0;
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_EQ(lens->SaveLock(document.get()), 1);
    Ref<RoundLens> loaded = NewRoundLens();
    ASSERT_EQ(loaded->LoadLock(document.get()), 1);
    EXPECT_EQ(loaded->ptCenter.x, 321);
    EXPECT_EQ(loaded->ptCenter.y, -7);
    EXPECT_EQ(loaded->nRadiusInner, 72);
    EXPECT_EQ(loaded->nRadiusOuter, 240);
    EXPECT_NEAR(loaded->dAngleNorthDirection, 2.0 / 3.0, 1e-15);
    EXPECT_EQ(loaded->dAngleRight, 0.25);
    EXPECT_EQ(loaded->dAngleLeft, 6.0);
    EXPECT_EQ(loaded->dAngleAbove, 0.5);
    EXPECT_EQ(loaded->dAngleBelow, -1.25);
    EXPECT_EQ(loaded->bReverseVertical, 1);
    EXPECT_EQ(loaded->sizeImage.cx, 640);
    EXPECT_EQ(loaded->sizeImage.cy, 480);

    // Through a saved file and back, as the dialog stores it.
    char path[] = "/tmp/ombrina_lock_XXXXXX";
    // mkstemp creates a unique file and replaces the XXXXXX in path. Only the name is needed, so
    // the descriptor is closed at once and Save writes the file by name.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    Ref<FisheyeLens> fisheye = NewFisheyeLens();
    fisheye->ptCenter = {11, 22};
    fisheye->nRadiusOuter = 33;
    fisheye->dAngleNorthDirection = 1.0;
    fisheye->sizeImage = {44, 55};
    Ref<XmlDocument> saved = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_EQ(fisheye->SaveLock(saved.get()), 1);
    saved->SetFileName(path);
    // Save reports success with 0, unlike SaveLock and LoadLock, which report it with 1.
    ASSERT_EQ(saved->Save(), 0);
    Ref<XmlDocument> opened = Ref<XmlDocument>::Adopt(OpenXmlDocument(path));
    // The file is removed before the ASSERT on the open, so it is deleted even when the open
    // fails.
    std::remove(path);
    ASSERT_TRUE(opened);
    Ref<FisheyeLens> back = NewFisheyeLens();
    ASSERT_EQ(back->LoadLock(opened.get()), 1);
    EXPECT_EQ(back->ptCenter.x, 11);
    EXPECT_EQ(back->ptCenter.y, 22);
    EXPECT_EQ(back->nRadiusOuter, 33);
    EXPECT_EQ(back->dAngleNorthDirection, 1.0);
    // The angle limits were never set by hand, so this checks that the profile-derived value
    // survives the trip through the file.
    EXPECT_EQ(back->dAngleRight, fisheye->dAngleRight);
    EXPECT_EQ(back->sizeImage.cx, 44);
    EXPECT_EQ(back->sizeImage.cy, 55);
}

// The required elements of a round lock, in the order LoadLock reads them. The index of a missing
// element decides which values were stored before the read stopped.
const char* const kRoundRequired[] = {"ptCenter.x", "ptCenter.y", "nRadiusInner", "nRadiusOuter",
                                      "dAngleNorthDirection", "dAngleRight", "dAngleLeft", "dAngleAbove",
                                      "dAngleBelow", "bReverseVertical"};

// Builds a round lock from the parallel values array, leaves out the element named by skip, and
// inserts extra just before the closing tag. An empty skip leaves nothing out. For skip
// "nRadiusInner" the text holds 1, 2, 4, 0.5 and so on, in that order.
std::string RoundLockText(const std::string& skip, const std::string& extra = "") {
    const char* values[] = {"1", "2", "3", "4", "0.5", "0.6", "0.7", "0.8", "-0.9", "1"};
    std::string text = "<RoundLensLock>";
    for (int i = 0; i < 10; ++i) {
        if (skip == kRoundRequired[i]) continue;
        text += std::string("<") + kRoundRequired[i] + ">" + values[i] + "</" + kRoundRequired[i] + ">";
    }
    return text + extra + "</RoundLensLock>";
}

TEST(LensLock, AMissingRequiredValueEndsTheRead) {
    for (int missing = 0; missing < 10; ++missing) {
        Ref<XmlDocument> document = Parse(RoundLockText(kRoundRequired[missing]));
        ASSERT_TRUE(document);
        Ref<RoundLens> lens = NewRoundLens();
        // These sentinel values differ from everything in the text, so they show which fields were
        // overwritten.
        lens->ptCenter = {-1, -1};
        lens->nRadiusInner = -1;
        lens->nRadiusOuter = -1;
        lens->dAngleRight = -1;
        lens->dAngleBelow = -1;
        lens->bReverseVertical = 0;
        EXPECT_EQ(lens->LoadLock(document.get()), 0) << kRoundRequired[missing];
        // Values before the missing one were taken, later ones not.
        EXPECT_EQ(lens->ptCenter.x, missing > 0 ? 1 : -1) << kRoundRequired[missing];
        EXPECT_EQ(lens->nRadiusOuter, missing > 3 ? 4 : -1) << kRoundRequired[missing];
        EXPECT_EQ(lens->dAngleRight, missing > 5 ? 0.6 : -1) << kRoundRequired[missing];
        EXPECT_EQ(lens->dAngleBelow, missing > 8 ? -0.9 : -1) << kRoundRequired[missing];
    }
}

TEST(LensLock, RecordedSizeIsOptionalPerMember) {
    // Each sizeImage member is read on its own when present and left as it was when absent. The
    // last case also shows that an unknown nLensType does not make LoadLock fail.
    const struct { std::string extra; int cx, cy; } cases[] = {
        {"", 7, 8},
        {"<sizeImage.cy>480</sizeImage.cy>", 7, 480},
        {"<sizeImage.cx>640</sizeImage.cx>", 640, 8},
        {"<sizeImage.cx>640</sizeImage.cx><sizeImage.cy>480</sizeImage.cy><nLensType>5</nLensType>", 640, 480},
    };
    for (const auto& c : cases) {
        Ref<XmlDocument> document = Parse(RoundLockText("", c.extra));
        ASSERT_TRUE(document);
        Ref<RoundLens> lens = NewRoundLens();
        lens->sizeImage = {7, 8};
        EXPECT_EQ(lens->LoadLock(document.get()), 1) << c.extra;
        EXPECT_EQ(lens->sizeImage.cx, c.cx) << c.extra;
        EXPECT_EQ(lens->sizeImage.cy, c.cy) << c.extra;
        // All required values were read: 3 is the inner radius RoundLockText writes.
        EXPECT_EQ(lens->nRadiusInner, 3);
    }
}

TEST(LensLock, ValuesAreReadAsTheStoredTextGivesThem) {
    // The root's name does not matter; a duplicated element is read from its first occurrence; text
    // that is not a number reads as 0; any non-zero flag is 1.
    const std::string text =
        "<SomethingElse><ptCenter.x> 12px</ptCenter.x><ptCenter.x>99</ptCenter.x><ptCenter.y>abc</ptCenter.y>"
        "<nRadiusInner>-5</nRadiusInner><nRadiusOuter>99999999999</nRadiusOuter>"
        "<dAngleNorthDirection>1e1</dAngleNorthDirection><dAngleRight>  0.5</dAngleRight>"
        "<dAngleLeft>x</dAngleLeft><dAngleAbove>8</dAngleAbove><dAngleBelow>-8</dAngleBelow>"
        "<bReverseVertical>-3</bReverseVertical></SomethingElse>";
    Ref<XmlDocument> document = Parse(text);
    ASSERT_TRUE(document);
    Ref<RoundLens> lens = NewRoundLens();
    ASSERT_EQ(lens->LoadLock(document.get()), 1);
    // Leading blanks are skipped and trailing text is ignored, so " 12px" reads as 12. The first
    // ptCenter.x wins over the 99 that follows it.
    EXPECT_EQ(lens->ptCenter.x, 12);
    EXPECT_EQ(lens->ptCenter.y, 0);
    EXPECT_EQ(lens->nRadiusInner, -5);  // carried: the conversion refuses such geometry
    // 99999999999 does not fit in 32 bits and is held at the largest int, 2147483647.
    EXPECT_EQ(lens->nRadiusOuter, 2147483647);
    // Exponent notation is accepted: 1e1 reads as 10.
    EXPECT_EQ(lens->dAngleNorthDirection, 10.0);
    EXPECT_EQ(lens->dAngleRight, 0.5);
    EXPECT_EQ(lens->dAngleLeft, 0.0);
    EXPECT_EQ(lens->dAngleAbove, 8.0);
    EXPECT_EQ(lens->bReverseVertical, 1);
}

TEST(LensLock, NonFiniteNumbersAreRefusedAndNotStored) {
    // 1e999 overflows a double to infinity, so it is refused like the spelled-out infinities and
    // NaN.
    for (const char* bad : {"nan", "inf", "-inf", "1e999"}) {
        const std::string text = "<FisheyeLensLock><ptCenter.x>1</ptCenter.x><ptCenter.y>2</ptCenter.y>"
                                 "<nRadiusOuter>3</nRadiusOuter><dAngleNorthDirection>" +
                                 std::string(bad) +
                                 "</dAngleNorthDirection><dAngleRight>0</dAngleRight><dAngleLeft>1</dAngleLeft>"
                                 "<dAngleAbove>1</dAngleAbove><dAngleBelow>-1</dAngleBelow></FisheyeLensLock>";
        Ref<XmlDocument> document = Parse(text);
        ASSERT_TRUE(document);
        Ref<FisheyeLens> lens = NewFisheyeLens();
        lens->dAngleNorthDirection = 0.125;
        EXPECT_EQ(lens->LoadLock(document.get()), 0) << bad;
        // The refused value is not stored and the old one stays. nRadiusOuter, which is read
        // earlier, already holds 3.
        EXPECT_EQ(lens->dAngleNorthDirection, 0.125) << bad;
        EXPECT_EQ(lens->nRadiusOuter, 3) << bad;
    }
}

TEST(LensLock, NullOrEmptyDocumentsFail) {
    Ref<RoundLens> lens = NewRoundLens();
    Ref<FisheyeLens> fisheye = NewFisheyeLens();
    EXPECT_EQ(lens->SaveLock(nullptr), 0);
    EXPECT_EQ(lens->LoadLock(nullptr), 0);
    EXPECT_EQ(fisheye->SaveLock(nullptr), 0);
    EXPECT_EQ(fisheye->LoadLock(nullptr), 0);
    Ref<XmlDocument> empty = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    EXPECT_EQ(lens->LoadLock(empty.get()), 0);  // no root
    // ReadXml and WriteXml also return 0 when given null.
    EXPECT_EQ(lens->ReadXml(nullptr), 0);
    EXPECT_EQ(lens->WriteXml(nullptr), 0);
}

TEST(LensLock, NonFiniteGeometryCannotBeSaved) {
    Ref<RoundLens> lens = NewRoundLens();
    // A single NaN angle is enough for SaveLock to return 0.
    lens->dAngleLeft = std::numeric_limits<double>::quiet_NaN();
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    EXPECT_EQ(lens->SaveLock(document.get()), 0);
}

// ---- lenses from a profile document and a lock document ------------------------------------

Ref<XmlDocument> ProfileDocument(bool fisheye, double angle) {
    // Saves a default profile of the chosen kind with only dAngleAbove changed, so a test can tell
    // whether a lens took its angles from this profile. It uses EXPECT_EQ because ASSERT macros
    // work only in functions returning void.
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    if (fisheye) {
        Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
        profile->dAngleAbove = angle;
        EXPECT_EQ(profile->SaveProfile(document.get()), 1);
    } else {
        Ref<RoundLensProfile> profile = Ref<RoundLensProfile>::Adopt(CreateRoundLensProfile());
        profile->dAngleAbove = angle;
        EXPECT_EQ(profile->SaveProfile(document.get()), 1);
    }
    return document;
}

// Saves the lock of a new lens with only the centre x changed, which lets the tests recognise that
// lock in the resulting lens.
Ref<XmlDocument> LockDocument(bool fisheye, int centreX) {
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    if (fisheye) {
        Ref<FisheyeLens> lens = NewFisheyeLens();
        lens->ptCenter.x = centreX;
        EXPECT_EQ(lens->SaveLock(document.get()), 1);
    } else {
        Ref<RoundLens> lens = NewRoundLens();
        lens->ptCenter.x = centreX;
        EXPECT_EQ(lens->SaveLock(document.get()), 1);
    }
    return document;
}

TEST(LensFromDocuments, MatchingTypesMakeTheLens) {
    {
        Ref<XmlDocument> profile = ProfileDocument(false, 1.25), lock = LockDocument(false, 123);
        Ref<LensModel> lens = Ref<LensModel>::Adopt(CreateLensFromDocuments(profile.get(), lock.get()));
        ASSERT_TRUE(lens);
        EXPECT_TRUE(lens->IsKindOf(kTypeRoundLens));
        EXPECT_EQ(lens->ptCenter.x, 123);
        // GetProfile hands out a reference of its own, so Adopt must not add another.
        Ref<LensProfile> held = Ref<LensProfile>::Adopt(lens->GetProfile());
        ASSERT_TRUE(held);
        EXPECT_TRUE(held->IsKindOf(kTypeRoundLensProfile));
        EXPECT_EQ(static_cast<RoundLensProfile*>(held.get())->dAngleAbove, 1.25);
        EXPECT_EQ(held->RefCount(), 2);  // the lens's and ours: the temporary one is gone
    }
    {
        // The profile's rim angle of 1.8 would give dAngleLeft 1.8. The lock, however, was written
        // by a lens with the default profile, and its π/2 replaces that value.
        Ref<XmlDocument> profile = ProfileDocument(true, 1.8), lock = LockDocument(true, 77);
        Ref<LensModel> lens = Ref<LensModel>::Adopt(CreateLensFromDocuments(profile.get(), lock.get()));
        ASSERT_TRUE(lens);
        EXPECT_TRUE(lens->IsKindOf(kTypeFisheyeLens));
        EXPECT_EQ(lens->ptCenter.x, 77);
        // The lock's angles replace the ones the profile gave the new lens.
        EXPECT_DOUBLE_EQ(lens->dAngleLeft, kHalfPi);
    }
}

TEST(LensFromDocuments, MismatchedOrMissingTypesGiveNothing) {
    Ref<XmlDocument> roundProfile = ProfileDocument(false, 1.0), fisheyeProfile = ProfileDocument(true, 1.0);
    Ref<XmlDocument> roundLock = LockDocument(false, 1), fisheyeLock = LockDocument(true, 1);
    // The profile's nLensType must match the lock's. A round profile with a fisheye lock, or the
    // reverse, gives null, as does a null document on either side.
    EXPECT_EQ(CreateLensFromDocuments(roundProfile.get(), fisheyeLock.get()), nullptr);
    EXPECT_EQ(CreateLensFromDocuments(fisheyeProfile.get(), roundLock.get()), nullptr);
    EXPECT_EQ(CreateLensFromDocuments(nullptr, roundLock.get()), nullptr);
    EXPECT_EQ(CreateLensFromDocuments(roundProfile.get(), nullptr), nullptr);

    // A lock without nLensType, and a type nobody knows.
    Ref<XmlDocument> untyped = Parse(RoundLockText(""));
    // RoundLockText writes no nLensType, so this lock has no type and no lens is made, even though
    // the profile is round.
    EXPECT_EQ(CreateLensFromDocuments(roundProfile.get(), untyped.get()), nullptr);
    Ref<XmlDocument> typeTwoProfile = Parse("<RoundLensProfile><nLensType>2</nLensType></RoundLensProfile>");
    Ref<XmlDocument> typeTwoLock = Parse(RoundLockText("", "<nLensType>2</nLensType>"));
    // Type 2 is neither round (0) nor fisheye (1), so even a matching pair gives null.
    EXPECT_EQ(CreateLensFromDocuments(typeTwoProfile.get(), typeTwoLock.get()), nullptr);
}

TEST(LensFromDocuments, ProfileThatDoesNotLoadGivesNothing) {
    // Typed as round, but without the required values of a profile.
    Ref<XmlDocument> profile = Parse("<RoundLensProfile><nLensType>0</nLensType></RoundLensProfile>");
    // The types match, but the profile fails to load, and that alone gives null.
    Ref<XmlDocument> lock = LockDocument(false, 5);
    EXPECT_EQ(CreateLensFromDocuments(profile.get(), lock.get()), nullptr);
}

TEST(LensFromDocuments, LockThatDoesNotLoadStillGivesTheLens) {
    Ref<XmlDocument> profile = ProfileDocument(false, 1.0);
    // Typed, centre present, the rest missing.
    Ref<XmlDocument> lock = Parse("<RoundLensLock><nLensType>0</nLensType><ptCenter.x>42</ptCenter.x></RoundLensLock>");
    // The lock load stops at the missing ptCenter.y, yet the lens is returned with what was read.
    // It has centre x 42, the zero outer radius a new lens starts with, and the profile's
    // dAngleAbove.
    Ref<LensModel> lens = Ref<LensModel>::Adopt(CreateLensFromDocuments(profile.get(), lock.get()));
    ASSERT_TRUE(lens);
    EXPECT_TRUE(lens->IsKindOf(kTypeRoundLens));
    EXPECT_EQ(lens->ptCenter.x, 42);
    EXPECT_EQ(lens->nRadiusOuter, 0);
    EXPECT_EQ(lens->dAngleAbove, 1.0);  // from the profile
}

TEST(LensLock, AbsurdLockedGeometryIsCarriedAndRefusedLater) {
    // Negative radii, a centre far outside and a negative recorded size: the lock loads, the photo
    // keeps the geometry (no rescale from a negative size) and the conversion refuses cleanly.
    const std::string text = RoundLockText("", "<sizeImage.cx>-640</sizeImage.cx><sizeImage.cy>480</sizeImage.cy>");
    // The required values from RoundLockText load first. The recorded size of −640 × 480 comes
    // from extra.
    Ref<XmlDocument> document = Parse(text);
    ASSERT_TRUE(document);
    Ref<RoundLens> lens = NewRoundLens();
    ASSERT_EQ(lens->LoadLock(document.get()), 1);
    // The absurd radii and centre are set straight on the fields after the load.
    lens->nRadiusInner = -300;
    lens->nRadiusOuter = -2000000000;
    lens->ptCenter = {2000000000, -2000000000};
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(photo->Create(64, 48), 1);
    // Rescale refuses a non-positive recorded width. SetImage therefore leaves the centre, radii
    // and recorded size as they were, as the following checks show.
    lens->SetImage(photo.get());
    EXPECT_EQ(lens->ptCenter.x, 2000000000);
    EXPECT_EQ(lens->nRadiusOuter, -2000000000);
    EXPECT_EQ(lens->sizeImage.cx, -640);
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(64, 16));
    ASSERT_TRUE(panorama);
    // ConvertToPanorama reports the refusal with false.
    EXPECT_FALSE(lens->ConvertToPanorama(panorama.get(), 1));
}

}  // namespace
