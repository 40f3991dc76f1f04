// The paper list, the preview scale texts, and lengths shown in and read from the display units.
#include "length_units.h"
#include "paper_table.h"
#include "snapshot_strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace snapshot {
namespace {

TEST(PaperTable, HoldsTheTenSheetsInListOrderWithNamesAndPrinterCodes) {
    struct Row {
        const char* name;
        int widthUm, heightUm, paperCode;
    };
    const Row rows[] = {
        {"A3 (29.7cm x 42.0cm)", 297000, 420000, 8},   {"B4 (25.0cm x 35.4cm)", 250000, 354000, 12},
        {"A4 (21.0cm x 29.7cm)", 210000, 297000, 9},   {"B5 (18.2cm x 25.7cm)", 182000, 257000, 13},
        {"A5 (14.8cm x 21.0cm)", 148000, 210000, 11},  {"B6 (12.8cm x 18.2cm)", 128000, 182000, 88},
        {"A6 (10.5cm x 14.8cm)", 105000, 148000, 70},  {"はがき (10.0cm x 14.8cm)", 100000, 148000, 43},
        {"レター (8.5inch x 11inch)", 215900, 279400, 1}, {"リーガル (8.5inch x 14inch)", 215900, 355600, 5},
    };
    // Sizes are in micrometres, the width being the shorter side, in the order the paper list
    // shows them.
    ASSERT_EQ(std::size(rows), kPaperTable.size());
    for (int i = 0; i < kPaperCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PaperName(i), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(kPaperTable[i].widthUm, rows[i].widthUm);
        EXPECT_EQ(kPaperTable[i].heightUm, rows[i].heightUm);
        EXPECT_EQ(kPaperTable[i].paperCode, rows[i].paperCode);
    }
}

TEST(PaperTable, IndexesFromOutsideStayInsideTheTable) {
    // SanitisedPaperIndex takes a 64-bit value, so a stored 4294967295 is refused rather than
    // wrapping. Cast to int it becomes −1, and PaperName falls back to A3 for that and for
    // INT_MIN.
    for (long long index : {-1LL, 10LL, 4294967295LL, static_cast<long long>(INT_MIN)}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SanitisedPaperIndex(index), 0);
        EXPECT_EQ(PaperName(static_cast<int>(index)), PaperName(0));
    }
    EXPECT_EQ(SanitisedPaperIndex(9), 9);
}

TEST(PaperTable, LandscapeSwapsTheSides) {
    // The table holds each sheet upright; landscape swaps the two sides, so A4 becomes 297000 ×
    // 210000.
    const PaperSize portrait = PaperSizeInOrientation(2, kOrientationPortrait);
    const PaperSize landscape = PaperSizeInOrientation(2, kOrientationLandscape);
    EXPECT_EQ(portrait.widthUm, 210000);
    EXPECT_EQ(portrait.heightUm, 297000);
    EXPECT_EQ(landscape.widthUm, 297000);
    EXPECT_EQ(landscape.heightUm, 210000);
}

TEST(PreviewScaleList, ShowsTheAutomaticEntryRoundedAndTheOthersPadded) {
    struct Case {
        int scale, automatic;
        const char* text;
    };
    // Scales are in tenths of a percent. The automatic entry shows the automatic scale rounded
    // half up, so 475 gives 48%, followed by a label. The others are padded to three digits, so
    // 100 gives " 10%".
    const Case cases[] = {
        {0, 473, "47% (自動調節)"}, {0, 475, "48% (自動調節)"}, {0, 1000, "100% (自動調節)"},
        {100, 473, " 10%"},         {250, 473, " 25%"},         {1000, 473, "100%"},
        {4000, 473, "400%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(PreviewScaleText(c.scale, c.automatic), QString::fromUtf8(c.text));
    }
    // Entry 0 of the list stands for automatic scaling; the rest are fixed scales from 10% to
    // 400%.
    EXPECT_EQ(kPreviewScales, (std::array<int, 8>{0, 100, 250, 500, 750, 1000, 2000, 4000}));
}

TEST(LengthText, RoundsHalfUpWithTheUnitsDecimals) {
    struct Case {
        int um, unit, resolution;
        const char* text;
    };
    // Centimetres show one decimal, inches two and pixels none, all rounded half up: 500 µm is
    // 0.05 cm and gives 0.1, and 127 µm is 0.005 inch and gives 0.01. INT_MAX µm is 214748.3647
    // cm, shown as 214748.4, and 297000 µm at 300 dpi is 3507.9 pixels, shown as 3508.
    const Case cases[] = {
        {25400, kUnitInch, 96, "1.00"},
        {5, kUnitCentimetre, 96, "0.0"},
        {25400, kUnitPixel, 96, "96"},
        {0, kUnitCentimetre, 96, "0.0"},
        {0, kUnitInch, 96, "0.00"},
        {0, kUnitPixel, 300, "0"},
        {297000, kUnitCentimetre, 96, "29.7"},
        {500, kUnitCentimetre, 96, "0.1"},      // 0.05 cm: half up
        {449, kUnitCentimetre, 96, "0.0"},
        {127, kUnitInch, 96, "0.01"},           // 0.005 inch: half up
        {1270, kUnitInch, 96, "0.05"},
        {297000, kUnitPixel, 300, "3508"},
        {8910, kUnitCentimetre, 96, "0.9"},
        {INT_MAX, kUnitCentimetre, 96, "214748.4"},
        {-25400, kUnitInch, 96, "-1.00"},
        {25400, 7, 96, "2.5"},                  // an unknown unit shows centimetres
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.um);
        EXPECT_EQ(FormatLength(c.um, c.unit, c.resolution), c.text);
    }
}

TEST(LengthText, ReadsTypedTextTruncatedToMicrometres) {
    struct Case {
        const char* text;
        int unit, resolution;
        std::optional<int> um;
    };
    // The text is read in the unit and cut to whole micrometres: 0.33333 cm is 3333.3 µm, giving
    // 3333. Anything beyond the int range saturates to INT_MAX. Surrounding spaces are allowed.
    // Trailing letters, a comma, a minus sign, nan, inf, an empty text, or a pixel value at
    // resolution 0 give no value.
    const Case cases[] = {
        {"1", kUnitCentimetre, 96, 10000},
        {"1.5", kUnitCentimetre, 96, 15000},
        {" 3 ", kUnitCentimetre, 96, 30000},
        {"0.33333", kUnitCentimetre, 96, 3333},
        {"0.00001", kUnitCentimetre, 96, 0},
        {"1", kUnitInch, 96, 25400},
        {"1.25", kUnitInch, 96, 31750},
        {"96", kUnitPixel, 96, 25400},
        {"100", kUnitPixel, 72, 35277},        // 35277.7…: cut, not rounded
        {"1e9", kUnitCentimetre, 96, INT_MAX},  // beyond the int range
        {"300000", kUnitCentimetre, 96, INT_MAX},
        {"100000", kUnitInch, 96, INT_MAX},
        {"214748.3647", kUnitCentimetre, 96, INT_MAX},
        {"", kUnitCentimetre, 96, std::nullopt},
        {"abc", kUnitCentimetre, 96, std::nullopt},
        {"12abc", kUnitCentimetre, 96, std::nullopt},
        {"1,5", kUnitCentimetre, 96, std::nullopt},
        {"-1", kUnitCentimetre, 96, std::nullopt},
        {"nan", kUnitCentimetre, 96, std::nullopt},
        {"inf", kUnitInch, 96, std::nullopt},
        {"10", kUnitPixel, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseLength(c.text, c.unit, c.resolution), c.um);
    }
}

TEST(LengthText, TellsWhetherTheValueChanged) {
    int um = 10000;
    // Returns true only when the text parses to a value different from the one held; equal or
    // unreadable text leaves um unchanged and returns false.
    EXPECT_FALSE(UpdateLengthFromText("1", kUnitCentimetre, 96, um));
    EXPECT_EQ(um, 10000);
    EXPECT_TRUE(UpdateLengthFromText("2", kUnitCentimetre, 96, um));
    EXPECT_EQ(um, 20000);
    EXPECT_FALSE(UpdateLengthFromText("two", kUnitCentimetre, 96, um));
    EXPECT_EQ(um, 20000);
}

TEST(LengthText, UnitNamesAndTheResolutionLabel) {
    EXPECT_EQ(UnitListName(kUnitCentimetre), "cm");
    EXPECT_EQ(UnitListName(kUnitInch), "inch");
    EXPECT_EQ(UnitListName(kUnitPixel), "pixel");
    EXPECT_EQ(UnitShortName(kUnitCentimetre), "cm");
    // List names and short names differ for inch and pixel; the resolution label follows the unit,
    // inch or centimetre.
    EXPECT_EQ(UnitShortName(kUnitInch), "\"");
    EXPECT_EQ(UnitShortName(kUnitPixel), "px");
    EXPECT_EQ(ResolutionLabel(kUnitInch), "pixels/inch");
    EXPECT_EQ(ResolutionLabel(kUnitCentimetre), "pixels/cm");
}

}  // namespace
}  // namespace snapshot
