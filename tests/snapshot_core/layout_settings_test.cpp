// The paper rules of the layout and the settings kept in the store between dialogs.
#include "layout_rules.h"
#include "paper_table.h"
#include "registry_key.h"
#include "snapshot_settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace snapshot {
namespace {

// Three percent of the shorter side in micrometres: A3's 297000 gives 8910 and the postcard's
// 100000 gives 3000. Letter and legal share the 215900 width, so both get 6477.
TEST(LayoutRules, MarginsAreThreePercentOfTheShorterSide) {
    const int expected[] = {8910, 7500, 6300, 5460, 4440, 3840, 3150, 3000, 6477, 6477};
    for (int i = 0; i < kPaperCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(MarginForPaper(i), expected[i]);
    }
}

TEST(LayoutRules, PaperChangeKeepsThePictureBetweenThreeCentimetresAndThePrintablePart) {
    struct Case {
        int paper, orientation, width, height;
        int expectedWidth, expectedHeight;
    };
    // Each side is clamped on its own, and the aspect is not kept. The lower bound is 30000 (3
    // cm), the upper bound the sheet side less two margins. So 500000 × 400000 on A3 landscape
    // becomes 402180 × 279180, and a zero height on the postcard becomes 30000.
    const Case cases[] = {
        // A3 landscape: 420000 × 297000 less 2 × 8910.
        {0, kOrientationLandscape, 10000, 10000, 30000, 30000},
        {0, kOrientationLandscape, 500000, 400000, 402180, 279180},
        {0, kOrientationLandscape, 200000, 100000, 200000, 100000},
        // A4 portrait: 210000 × 297000 less 2 × 6300.
        {2, kOrientationPortrait, 300000, 300000, 197400, 284400},
        // Postcard landscape: 148000 × 100000 less 2 × 3000.
        {7, kOrientationLandscape, 148000, 0, 142000, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        LayoutSettings layout;
        layout.paperIndex = c.paper;
        layout.orientation = c.orientation;
        layout.pictureWidth = c.width;
        layout.pictureHeight = c.height;
        // Besides clamping the size, the call sets all four margins to the margin of the chosen
        // paper.
        ApplyPaperChange(layout);
        EXPECT_EQ(layout.pictureWidth, c.expectedWidth);
        EXPECT_EQ(layout.pictureHeight, c.expectedHeight);
        const int margin = MarginForPaper(c.paper);
        EXPECT_EQ(layout.marginLeft, margin);
        EXPECT_EQ(layout.marginTop, margin);
        EXPECT_EQ(layout.marginRight, margin);
        EXPECT_EQ(layout.marginBottom, margin);
    }
}

TEST(LayoutRules, ASmallerSheetBringsThePictureBackOntoIt) {
    LayoutSettings layout;
    layout.paperIndex = 0;
    layout.orientation = kOrientationLandscape;
    layout.pictureX = 300000;
    layout.pictureY = 200000;
    layout.pictureWidth = 100000;
    layout.pictureHeight = 80000;
    // The paper changes after the position is set, as in a dialog; a picture at x 300000 would lie
    // off the 148000-wide A6 sheet.
    layout.paperIndex = 6;  // A6 landscape: 148000 × 105000, margins 3150
    ApplyPaperChange(layout);
    EXPECT_EQ(layout.pictureWidth, 100000);
    EXPECT_EQ(layout.pictureHeight, 80000);
    // The size already fits, so only the position moves: it is pushed back until the right and
    // bottom edges meet the margins, 148000 − 3150 − 100000 = 44850 and 105000 − 3150 − 80000 =
    // 21850.
    EXPECT_EQ(layout.pictureX, 148000 - 3150 - 100000);
    EXPECT_EQ(layout.pictureY, 105000 - 3150 - 80000);
    EXPECT_GE(layout.pictureX, layout.marginLeft);
    EXPECT_GE(layout.pictureY, layout.marginTop);
}

TEST(LayoutRules, AnIndexOutsideTheTableBecomesA3) {
    LayoutSettings layout;
    // With ten sheets only 0 to 9 are valid; 42 falls back to index 0, A3, with its 8910 margin.
    layout.paperIndex = 42;
    ApplyPaperChange(layout);
    EXPECT_EQ(layout.paperIndex, 0);
    EXPECT_EQ(layout.marginLeft, 8910);
}

// Each test gets a store of its own.
class SnapshotSettings : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME is pointed at a fresh temporary folder before each test body runs. Its
    // earlier value is kept for TearDown, and QTemporaryDir removes the folder when the fixture is
    // destroyed.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldHome_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override { setenv("XDG_CONFIG_HOME", oldHome_.c_str(), 1); }

    // The helpers create the key when it is missing and write one value. An ASSERT failing inside
    // a helper returns only from the helper, though gtest still records the failure.
    static void StoreDword(const char* name, std::uint32_t value) {
        CRegistryKey key;
        ASSERT_TRUE(key.Create(kSnapshotKey));
        ASSERT_TRUE(key.SetDword(name, value));
    }
    static void StoreString(const char* name, const char* value) {
        CRegistryKey key;
        ASSERT_TRUE(key.Create(kSnapshotKey));
        ASSERT_TRUE(key.SetString(name, value));
    }
    // True only if the key opens for reading and the named value reads as a DWORD; a missing key
    // and a missing value both give false.
    static bool HasValue(const char* name) {
        CRegistryKey key;
        std::uint32_t value = 0;
        return key.Open(kSnapshotKey, CRegistryKey::kRead) && key.QueryDword(name, value);
    }

    QTemporaryDir folder_;
    std::string oldHome_;
};

TEST_F(SnapshotSettings, NothingStoredGivesA3LandscapeWithItsMargins) {
    LayoutSettings layout;
    // The second argument false loads settings for a panorama; with nothing stored, every field
    // takes its default.
    LoadLayoutSettings(layout, false);
    EXPECT_EQ(layout.paperIndex, 0);
    EXPECT_EQ(layout.orientation, kOrientationLandscape);
    EXPECT_EQ(layout.marginLeft, 8910);
    EXPECT_EQ(layout.marginTop, 8910);
    EXPECT_EQ(layout.marginRight, 8910);
    EXPECT_EQ(layout.marginBottom, 8910);
    EXPECT_EQ(layout.resolution, 96);
    EXPECT_EQ(layout.displayUnit, kUnitCentimetre);
    EXPECT_FALSE(layout.sharpen);
    EXPECT_FALSE(layout.wideView);
    EXPECT_TRUE(layout.frameZoomed);
    EXPECT_FALSE(layout.hasFrameRect);
    // A picture never laid out covers the printable part of the sheet.
    EXPECT_EQ(layout.pictureX, 8910);
    EXPECT_EQ(layout.pictureWidth, 420000 - 2 * 8910);
    EXPECT_EQ(layout.pictureHeight, 297000 - 2 * 8910);
}

TEST_F(SnapshotSettings, WhatIsWrittenIsReadBack) {
    LayoutSettings saved = DefaultLayout();
    saved.paperIndex = 2;
    saved.orientation = kOrientationPortrait;
    saved.resolution = 150;
    saved.displayUnit = kUnitInch;
    saved.sharpen = true;
    saved.wideView = true;
    saved.frameZoomed = false;
    saved.hasFrameRect = true;
    saved.frameRect = {-300, 20, 700, 820};
    ASSERT_TRUE(SaveLayoutSettings(saved));

    LayoutSettings read;
    LoadLayoutSettings(read, false);
    EXPECT_EQ(read.paperIndex, 2);
    EXPECT_EQ(read.orientation, kOrientationPortrait);
    EXPECT_EQ(read.resolution, 150);
    EXPECT_EQ(read.displayUnit, kUnitInch);
    EXPECT_TRUE(read.sharpen);
    EXPECT_TRUE(read.wideView);
    EXPECT_FALSE(read.frameZoomed);
    ASSERT_TRUE(read.hasFrameRect);
    EXPECT_EQ(read.frameRect.left, -300);
    EXPECT_EQ(read.frameRect.top, 20);
    EXPECT_EQ(read.frameRect.right, 700);
    EXPECT_EQ(read.frameRect.bottom, 820);
    // Index 2 is A4, whose shorter side of 210000 gives 6300, so the margins are derived from the
    // loaded paper index.
    EXPECT_EQ(read.marginLeft, 6300);  // the margins follow the stored paper

    // The stored form other versions read: the misspelt unit name and the direction as a word.
    CRegistryKey key;
    ASSERT_TRUE(key.Open(kSnapshotKey, CRegistryKey::kRead));
    std::uint32_t unit = 0;
    // kUnitInch is stored as the number 1, and nothing is stored under the correctly spelt name.
    EXPECT_TRUE(key.QueryDword("DislpayUnit", unit));
    EXPECT_EQ(unit, 1u);
    EXPECT_FALSE(key.QueryDword("DisplayUnit", unit));
    const char* direction = nullptr;
    ASSERT_TRUE(key.QueryString("PaperDirection", direction));
    EXPECT_STREQ(direction, "portrait");
}

TEST_F(SnapshotSettings, TheWindowRectangleIsWrittenOnlyWhenNotMaximised) {
    LayoutSettings layout = DefaultLayout();
    layout.frameZoomed = true;
    layout.hasFrameRect = true;
    layout.frameRect = {10, 20, 300, 400};
    ASSERT_TRUE(SaveLayoutSettings(layout));
    // While maximised the four frame values are absent from the fresh store, though FrameZoomed
    // itself is written; the second save adds all four.
    for (const char* name : {"FrameTop", "FrameBottom", "FrameLeft", "FrameRight"}) EXPECT_FALSE(HasValue(name)) << name;
    EXPECT_TRUE(HasValue("FrameZoomed"));
    layout.frameZoomed = false;
    ASSERT_TRUE(SaveLayoutSettings(layout));
    for (const char* name : {"FrameTop", "FrameBottom", "FrameLeft", "FrameRight"}) EXPECT_TRUE(HasValue(name)) << name;
    CRegistryKey key;
    ASSERT_TRUE(key.Open(kSnapshotKey, CRegistryKey::kRead));
    const char* direction = nullptr;
    ASSERT_TRUE(key.QueryString("PaperDirection", direction));
    // DefaultLayout is landscape, so the direction word written is landscape.
    EXPECT_STREQ(direction, "landscape");
}

TEST_F(SnapshotSettings, DamagedValuesLeaveTheirDefaults) {
    struct Case {
        const char* name;
        std::uint32_t value;
        int paper, resolution, unit;
    };
    // The columns after the value are the expected paper index, resolution and unit. Paper 9, the
    // last valid index, is kept and 10 is refused. Resolution 300 is kept, but 0, 97 and
    // 4000000000 fall back to 96, so the check is not a plain range. Unit 2 is kept and 3 is
    // refused.
    const Case cases[] = {
        {"PaperInfo", 9, 9, 96, 0},
        {"PaperInfo", 10, 0, 96, 0},
        {"PaperInfo", 0xFFFFFFFFu, 0, 96, 0},
        {"ScreenResolution", 300, 0, 300, 0},
        {"ScreenResolution", 0, 0, 96, 0},
        {"ScreenResolution", 4000000000u, 0, 96, 0},
        {"ScreenResolution", 97, 0, 96, 0},
        {"DislpayUnit", 2, 0, 96, 2},
        {"DislpayUnit", 3, 0, 96, 0},
        {"DislpayUnit", 0xFFFFFFFFu, 0, 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        StoreDword(c.name, c.value);
        LayoutSettings layout;
        LoadLayoutSettings(layout, false);
        EXPECT_EQ(layout.paperIndex, c.paper);
        EXPECT_EQ(layout.resolution, c.resolution);
        EXPECT_EQ(layout.displayUnit, c.unit);
        CRegistryKey key;
        ASSERT_TRUE(key.Create(kSnapshotKey));
        // Each case deletes its value again, so the next case differs from the defaults only in
        // the value it tests.
        ASSERT_TRUE(key.DeleteValue(c.name));
    }
}

TEST_F(SnapshotSettings, OnlyTheWordPortraitTurnsThePaper) {
    // The match is exact and case-sensitive: a capital letter, a trailing space or an empty text
    // all leave landscape.
    for (const char* word : {"portrait", "Portrait", "landscape", "", "portrait "}) {
        SCOPED_TRACE(word);
        StoreString("PaperDirection", word);
        LayoutSettings layout;
        LoadLayoutSettings(layout, false);
        EXPECT_EQ(layout.orientation, std::string(word) == "portrait" ? kOrientationPortrait : kOrientationLandscape);
    }
}

TEST_F(SnapshotSettings, FlagsAreNonZeroAndWideViewIsNotForOrdinaryPictures) {
    StoreDword("Sharpness", 7);
    StoreDword("WideView", 1);
    StoreDword("FrameZoomed", 0);
    LayoutSettings panorama;
    LoadLayoutSettings(panorama, false);
    EXPECT_TRUE(panorama.sharpen);
    EXPECT_TRUE(panorama.wideView);
    EXPECT_FALSE(panorama.frameZoomed);
    LayoutSettings picture;
    // Passing true loads for an ordinary picture: the flags are read the same way, but wideView
    // stays false whatever is stored.
    LoadLayoutSettings(picture, true);
    EXPECT_TRUE(picture.sharpen);
    EXPECT_FALSE(picture.wideView);
}

TEST_F(SnapshotSettings, APaperIndexStoredAsTextIsIgnored) {
    // The paper index must be stored as a DWORD; a text value under the same name is not
    // converted, and the default 0 remains.
    StoreString("PaperInfo", "3");
    LayoutSettings layout;
    LoadLayoutSettings(layout, false);
    EXPECT_EQ(layout.paperIndex, 0);
}

TEST_F(SnapshotSettings, TheFrameRectangleNeedsAllFourValues) {
    // FrameBottom is missing, so neither the loaded layout nor RestoredFrameRect offers a
    // rectangle, even though the window is not maximised.
    StoreDword("FrameZoomed", 0);
    StoreDword("FrameTop", 10);
    StoreDword("FrameLeft", 10);
    StoreDword("FrameRight", 400);
    LayoutSettings layout;
    LoadLayoutSettings(layout, false);
    EXPECT_FALSE(layout.hasFrameRect);
    EXPECT_FALSE(RestoredFrameRect(layout, {0, 0, 1920, 1080}).has_value());
}

TEST(RestoredFrame, FitsTheStoredRectangleIntoTheWorkArea) {
    const WindowRect area{0, 0, 1920, 1040};
    struct Case {
        const char* what;
        bool zoomed, hasRect;
        WindowRect stored;
        std::optional<WindowRect> expected;
    };
    // A rectangle comes back only when the window is not maximised, a rectangle is stored and both
    // its width and height are positive. Where it fits it keeps its size and is moved into the
    // area: a 500-wide window at 1800 moves to 1420, so its right edge is 1920. One above and left
    // of the area moves to 0, 0. A window larger than the area is cut to it. With the INT32
    // extremes the width does not fit in 32 bits, yet the result is still the whole area.
    const Case cases[] = {
        {"maximised", true, true, {10, 10, 500, 400}, std::nullopt},
        {"no rectangle", false, false, {10, 10, 500, 400}, std::nullopt},
        {"no width", false, true, {10, 10, 10, 400}, std::nullopt},
        {"negative height", false, true, {10, 400, 500, 10}, std::nullopt},
        {"inside", false, true, {10, 20, 500, 400}, WindowRect{10, 20, 500, 400}},
        {"past the right edge", false, true, {1800, 20, 2300, 400}, WindowRect{1420, 20, 1920, 400}},
        {"left of the area", false, true, {-300, -50, 200, 350}, WindowRect{0, 0, 500, 400}},
        {"larger than the area", false, true, {-10, -10, 3000, 2000}, WindowRect{0, 0, 1920, 1040}},
        {"extreme values", false, true, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, WindowRect{0, 0, 1920, 1040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutSettings layout;
        layout.frameZoomed = c.zoomed;
        layout.hasFrameRect = c.hasRect;
        layout.frameRect = c.stored;
        const std::optional<WindowRect> got = RestoredFrameRect(layout, area);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->left, c.expected->left);
        EXPECT_EQ(got->top, c.expected->top);
        EXPECT_EQ(got->right, c.expected->right);
        EXPECT_EQ(got->bottom, c.expected->bottom);
    }
}

TEST(RestoredFrame, NeverGoesNegativeEvenInAnAreaThatDoes) {
    LayoutSettings layout;
    layout.frameZoomed = false;
    layout.hasFrameRect = true;
    layout.frameRect = {-1500, 10, -1000, 300};
    // The area reaches to −1920, yet the window is placed at 0 rather than at its stored −1500,
    // and its width of 500 is kept.
    const std::optional<WindowRect> got = RestoredFrameRect(layout, {-1920, 0, 1920, 1080});
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->left, 0);
    EXPECT_EQ(got->right - got->left, 500);
}

}  // namespace
}  // namespace snapshot
