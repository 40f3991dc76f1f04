/*
 * Checks the conversion of a PanoramaView record to and from a fixed-layout text, directly through
 * BuildIvpText and ParseIvpText and then through a Panorama whose picture comment carries the
 * text. The text is a 24-byte magic line followed by 27 lines of 20 bytes each: the 16 named
 * fields in a fixed order, then the curve values. That makes a full text 24 + 27 · 20 = 564 bytes.
 * The helpers build a record whose text is written out by hand, list the 27 values in text order,
 * fill every field with an unmistakable value, and compute the record a parse leaves behind for
 * whatever it did not read.
 */
#include "record/ivp_comma_locale.h"
#include "record/ivp_text.h"
#include "record/panorama.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// π/2 to sixteen decimals; printed with fifteen decimals it rounds to 1.570796326794897.
constexpr double kHalfPi = 1.5707963267948966;

// A record whose printed form is written out by hand below.
PanoramaView KnownRecord() {
    // Most values are exact in binary, so their fifteen decimals are predictable; 999.5 and
    // −99.875 take all 19 characters (3 + 1 + 15 and the sign), and −0.0 shows that the sign of
    // zero is printed.
    PanoramaView v;
    v.dAngleRight = 0.5;
    v.dAngleLeft = 6.25;
    v.dAngleAbove = kHalfPi;
    v.dAngleBelow = -kHalfPi;
    v.dVisibleAngleAbove = 0.75;
    v.dVisibleAngleBelow = -0.25;
    v.dVisibleAngleLeft = 999.5;
    v.dVisibleAngleRight = -99.875;
    v.dViewerHorizontalAngle = 3.0;
    v.dViewerVerticalAngle = -0.0;
    v.dViewerZoomRatio = 12.0625;
    v.dRadiusAngle = 1.8;
    v.dShadeRatioAbove = 0.1;
    v.dShadeRatioBelow = 0.2;
    v.dShadeRatioLeft = 0.3;
    v.dShadeRatioRight = 0.4;
    // i / 8 gives 0, 0.125 … 1.25, the last eleven lines of kKnownLines.
    for (int i = 0; i < kCurvePoints; ++i) v.dCurveArray[i] = i / 8.0;
    return v;
}

// Each value has fifteen decimals, is right-aligned in 19 characters and ends with a newline, so
// line k starts at byte 24 + 20 · k.
const char* const kKnownLines[27] = {
    "  0.500000000000000\n", "  6.250000000000000\n", "  1.570796326794897\n", " -1.570796326794897\n",
    "  0.750000000000000\n", " -0.250000000000000\n", "999.500000000000000\n", "-99.875000000000000\n",
    "  3.000000000000000\n", " -0.000000000000000\n", " 12.062500000000000\n", "  1.800000000000000\n",
    "  0.100000000000000\n", "  0.200000000000000\n", "  0.300000000000000\n", "  0.400000000000000\n",
    "  0.000000000000000\n", "  0.125000000000000\n", "  0.250000000000000\n", "  0.375000000000000\n",
    "  0.500000000000000\n", "  0.625000000000000\n", "  0.750000000000000\n", "  0.875000000000000\n",
    "  1.000000000000000\n", "  1.125000000000000\n", "  1.250000000000000\n",
};

// A 20-byte line with `number` right-aligned in 19 characters.
std::string Line(const std::string& number) { return std::string(19 - number.size(), ' ') + number + "\n"; }

// The magic line is 24 bytes including its newline, so the whole text is 564 bytes.
std::string KnownText() {
    std::string text = "Quenta Corporation./IVP\n";
    for (const char* line : kKnownLines) text += line;
    return text;
}

// The 27 values of a record in text order.
std::vector<double> Values(const PanoramaView& v) {
    // The order here is the text order: the 16 named fields first, then the curve.
    std::vector<double> out = {v.dAngleRight, v.dAngleLeft, v.dAngleAbove, v.dAngleBelow,
                               v.dVisibleAngleAbove, v.dVisibleAngleBelow, v.dVisibleAngleLeft,
                               v.dVisibleAngleRight, v.dViewerHorizontalAngle, v.dViewerVerticalAngle,
                               v.dViewerZoomRatio, v.dRadiusAngle, v.dShadeRatioAbove, v.dShadeRatioBelow,
                               v.dShadeRatioLeft, v.dShadeRatioRight};
    out.insert(out.end(), v.dCurveArray, v.dCurveArray + kCurvePoints);
    return out;
}

// Indexes 0 to 15 name the fields in text order and 16 onward the curve, so index 26 is the last
// curve value; nothing checks an index past 26.
double& ValueRef(PanoramaView& v, int index) {
    double* fields[16] = {&v.dAngleRight, &v.dAngleLeft, &v.dAngleAbove, &v.dAngleBelow,
                          &v.dVisibleAngleAbove, &v.dVisibleAngleBelow, &v.dVisibleAngleLeft,
                          &v.dVisibleAngleRight, &v.dViewerHorizontalAngle, &v.dViewerVerticalAngle,
                          &v.dViewerZoomRatio, &v.dRadiusAngle, &v.dShadeRatioAbove, &v.dShadeRatioBelow,
                          &v.dShadeRatioLeft, &v.dShadeRatioRight};
    return index < 16 ? *fields[index] : v.dCurveArray[index - 16];
}

// Every field set to a value that no reset and no test text produces.
PanoramaView Scribbled() {
    // The values −7 down to −33 appear neither in the known text nor in a reset record, so any
    // field a parse forgets to write shows up.
    PanoramaView v;
    for (int i = 0; i < 27; ++i) ValueRef(v, i) = -7.0 - i;
    return v;
}

// After a parse, every value it did not take from the text is 0, except ±π/2 for the third and
// fourth values; the curve keeps what the record held before.
std::vector<double> ResetValues(const PanoramaView& before) {
    std::vector<double> out(27, 0.0);
    out[2] = kHalfPi;
    out[3] = -kHalfPi;
    for (int i = 0; i < kCurvePoints; ++i) out[16 + i] = before.dCurveArray[i];
    return out;
}

// 24 + 27 · 20 = 564 bytes, compared byte for byte.
TEST(IvpText, KnownRecordGivesTheExactBytes) {
    std::string text;
    ASSERT_TRUE(BuildIvpText(KnownRecord(), text));
    EXPECT_EQ(text.size(), 564u);
    EXPECT_EQ(text, KnownText());
}

// Offset 24 + 2 · 20 = 64 skips the magic and the first two lines.
TEST(IvpText, HalfPiIsTwoSpacesAndSixteenDigits) {
    PanoramaView v;  // dAngleAbove is π/2 after construction; it is the third value
    std::string text;
    ASSERT_TRUE(BuildIvpText(v, text));
    EXPECT_EQ(text.substr(24 + 2 * 20, 19), "  1.570796326794897");
}

TEST(IvpText, KnownTextReadsBackTheRecord) {
    const std::string text = KnownText();
    PanoramaView v = Scribbled();
    ASSERT_TRUE(ParseIvpText(text.data(), text.size(), v));
    const std::vector<double> got = Values(v), want = Values(KnownRecord());
    for (int i = 0; i < 27; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << "value " << i;
}

TEST(IvpText, ShortTextsReadWhatIsThereAndResetTheRest) {
    // A value counts only when its whole 20-byte line is there. Length 43 is one byte short of the
    // first line and reads none. Length 44 = 24 + 20 reads one, 344 = 24 + 16 · 20 reads the named
    // fields, and 564 reads all 27.
    const std::string full = KnownText();
    // Length → number of values read: one value per complete 20 bytes after the magic line.
    const struct { std::size_t length; int values; } cases[] = {
        {24, 0}, {43, 0}, {44, 1}, {63, 1}, {64, 2}, {343, 15}, {344, 16}, {363, 16}, {364, 17}, {563, 26},
        {564, 27},
    };
    for (const auto& c : cases) {
        const PanoramaView before = Scribbled();
        PanoramaView v = before;
        // A short text still parses successfully.
        ASSERT_TRUE(ParseIvpText(full.data(), c.length, v)) << c.length;
        const std::vector<double> got = Values(v), reset = ResetValues(before), known = Values(KnownRecord());
        for (int i = 0; i < 27; ++i)
            EXPECT_DOUBLE_EQ(got[i], i < c.values ? known[i] : reset[i]) << "length " << c.length << " value " << i;
    }
}

TEST(IvpText, SixteenValuesLeaveTheCurveOfANewPanoramaAlone) {
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama());
    ASSERT_TRUE(panorama);
    // 344 bytes carry all named fields and no curve, so the panorama's curve keeps the i / 10
    // values it was created with, while dShadeRatioRight, the sixteenth value, is read.
    const std::string text = KnownText().substr(0, 24 + 16 * 20);
    ASSERT_EQ(panorama->GetPicture()->SetComment(text.c_str()), 1);
    ASSERT_TRUE(ReadIvp(panorama.get()));
    for (int i = 0; i < kCurvePoints; ++i) EXPECT_DOUBLE_EQ(panorama->GetView().dCurveArray[i], i / 10.0);
    EXPECT_DOUBLE_EQ(panorama->GetView().dShadeRatioRight, 0.4);
}

TEST(IvpText, TrailingBytesAfterTheCurveAreIgnored) {
    // A twelfth curve line is not read: the last curve value stays at 1.25 rather than becoming 9.
    const std::string text = KnownText() + "  9.000000000000000\nmore";
    PanoramaView v;
    ASSERT_TRUE(ParseIvpText(text.data(), text.size(), v));
    EXPECT_DOUBLE_EQ(v.dCurveArray[10], 1.25);
}

TEST(IvpText, AChangeInAnyByteOfTheMagicIsRefused) {
    const std::string good = KnownText();
    for (std::size_t i = 0; i < 24; ++i) {
        std::string text = good;
        // Flipping the lowest bit changes each magic byte to a different one while keeping the
        // length, so every position of the magic is tested on its own.
        text[i] = static_cast<char>(text[i] ^ 0x01);
        PanoramaView v = Scribbled();
        EXPECT_FALSE(ParseIvpText(text.data(), text.size(), v)) << "byte " << i;
    }
    // Lengths 0, 1 and 23 are all shorter than the 24-byte magic.
    for (std::size_t length : {0u, 1u, 23u}) {
        PanoramaView v;
        EXPECT_FALSE(ParseIvpText(good.data(), length, v)) << length;
    }
    PanoramaView v;
    EXPECT_FALSE(ParseIvpText(nullptr, 0, v));
}

TEST(IvpText, ValuesAreReadAsTheCLibraryDoes) {
    // Each field is converted on its own, so text that is not a number reads as 0 and a number
    // written in another form still reads.
    const struct { std::string line; double value; } cases[] = {
        {Line("garbage"), 0.0},
        {Line(""), 0.0},
        {Line("+2.5e1xxxxxxxxxxxxx"), 25.0},
        {Line("0x1.8p1"), 3.0},
        {"1.25\n" + std::string(14, ' ') + "\n", 1.25},
    };
    for (const auto& c : cases) {
        std::string text = KnownText();
        ASSERT_EQ(c.line.size(), 20u);
        // Offset 124 is the sixth value, dVisibleAngleBelow. The hex float 0x1.8p1 is 1.5 · 2 = 3,
        // and the last case ends its number early with a newline inside the field.
        text.replace(24 + 5 * 20, 20, c.line);
        PanoramaView v;
        ASSERT_TRUE(ParseIvpText(text.data(), text.size(), v)) << c.line;
        EXPECT_DOUBLE_EQ(v.dVisibleAngleBelow, c.value) << c.line;
        EXPECT_DOUBLE_EQ(v.dVisibleAngleLeft, 999.5) << c.line;  // the next line is not disturbed
    }
}

TEST(IvpText, NonFiniteValuesRefuseTheTextAndLeaveTheResetRecord) {
    for (const std::string& line : {Line("nan"), Line("-inf"), Line("1e999")}) {
        // Index 2 is a named field and index 20 a curve value. 1e999 overflows a double to
        // infinity.
        for (int index : {2, 20}) {
            std::string text = KnownText();
            text.replace(24 + index * 20, 20, line);
            const PanoramaView before = Scribbled();
            PanoramaView v = before;
            EXPECT_FALSE(ParseIvpText(text.data(), text.size(), v)) << line;
            const std::vector<double> got = Values(v), reset = ResetValues(before);
            // The whole record is compared with the reset one, so values read before the bad line
            // must be reset too, not kept.
            for (int i = 0; i < 27; ++i) EXPECT_EQ(got[i], reset[i]) << line << " value " << i;
        }
    }
}

TEST(IvpText, ValuesWiderThanNineteenCharactersAreRefused) {
    // 1000.0 would print as "1000.000000000000000", 20 characters, and −100.0 likewise with its
    // sign; the non-finite values have no fixed-point form.
    const double refused[] = {1000.0, -100.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double value : refused) {
        for (int index : {0, 6, 26}) {
            PanoramaView v = KnownRecord();
            ValueRef(v, index) = value;
            std::string text = "untouched";
            EXPECT_FALSE(BuildIvpText(v, text)) << value << " at " << index;
            // A refused build leaves the output string as it was.
            EXPECT_EQ(text, "untouched");
        }
    }
}

TEST(IvpText, WidestValuesThatFitKeepTheLayout) {
    // nextafter(1000, 0) prints as 19 characters. 4e-16 rounds down to zero at fifteen decimals
    // and 6e-16 rounds up to the last digit.
    const struct { double value; const char* line; } cases[] = {
        {std::nextafter(1000.0, 0.0), "999.999999999999886\n"},
        {std::nextafter(-100.0, 0.0), "-99.999999999999986\n"},
        {-0.0, " -0.000000000000000\n"},
        {4e-16, "  0.000000000000000\n"},
        {6e-16, "  0.000000000000001\n"},
    };
    for (const auto& c : cases) {
        PanoramaView v = KnownRecord();
        v.dViewerZoomRatio = c.value;
        std::string text;
        ASSERT_TRUE(BuildIvpText(v, text)) << c.line;
        ASSERT_EQ(text.size(), 564u);
        EXPECT_EQ(text.substr(24 + 10 * 20, 20), c.line);
        // Everything after the changed eleventh line stays where it was, so a wide value shifts
        // nothing.
        EXPECT_EQ(text.substr(24 + 11 * 20), KnownText().substr(24 + 11 * 20));
    }
}

// Under a decimal-comma locale the text still uses a point, and the parser still reads points.
TEST(IvpText, DecimalCommaLocaleChangesNothing) {
    CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no decimal-comma locale could be built (localedef missing)";
    std::string text;
    ASSERT_TRUE(BuildIvpText(KnownRecord(), text));
    EXPECT_EQ(text, KnownText());
    PanoramaView v;
    ASSERT_TRUE(ParseIvpText(text.data(), text.size(), v));
    EXPECT_DOUBLE_EQ(v.dAngleRight, 0.5);
    EXPECT_DOUBLE_EQ(v.dVisibleAngleRight, -99.875);
}

// ---- through the panorama object ------------------------------------------------------------

TEST(PanoramaIvp, WriteStoresTheTextAsTheCommentAndReadRestoresTheRecord) {
    Ref<Panorama> source = Ref<Panorama>::Adopt(CreatePanorama(8, 4));
    ASSERT_TRUE(source);
    ASSERT_EQ(source->GetPicture()->SetComment("an older comment"), 1);
    source->GetView() = KnownRecord();
    // 2/3 prints as 0.666666666666667, so reading it back only comes within 1e-15 of the original.
    source->GetView().dAngleRight = 2.0 / 3.0;  // not exact in 15 decimals
    // WriteIvp replaces the older comment with the 564-byte text.
    ASSERT_TRUE(WriteIvp(source.get()));
    const char* comment = source->GetPicture()->GetComment();
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(std::strlen(comment), 564u);
    EXPECT_EQ(std::string(comment).substr(24, 20), "  0.666666666666667\n");

    Ref<Panorama> copy = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(source->GetPicture()));
    ASSERT_TRUE(copy);
    // The panorama made from the picture holds the same picture object, not a copy.
    EXPECT_EQ(copy->GetPicture(), source->GetPicture());
    const std::vector<double> got = Values(copy->GetView()), want = Values(source->GetView());
    for (int i = 0; i < 27; ++i) EXPECT_NEAR(got[i], want[i], 1e-15) << i;
}

TEST(PanoramaIvp, RefusedWriteKeepsTheOldComment) {
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama());
    ASSERT_TRUE(panorama);
    ASSERT_EQ(panorama->GetPicture()->SetComment("keep me"), 1);
    // 12345.0 needs more than 19 characters, so WriteIvp is refused and the comment stays.
    panorama->GetView().dViewerZoomRatio = 12345.0;
    EXPECT_FALSE(WriteIvp(panorama.get()));
    EXPECT_STREQ(panorama->GetPicture()->GetComment(), "keep me");
}

TEST(PanoramaIvp, PictureWithoutCommentOrMagicMakesNoPanorama) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->Create(2, 2), 1);
    EXPECT_EQ(CreatePanoramaFromIvp(picture.get()), nullptr);
    EXPECT_EQ(picture->RefCount(), 1);  // the refused panorama let go of the picture
    // The magic with its last letter changed is refused like a missing comment, and again the
    // picture's reference count returns to 1.
    ASSERT_EQ(picture->SetComment("Quenta Corporation./IVQ\n"), 1);
    EXPECT_EQ(CreatePanoramaFromIvp(picture.get()), nullptr);
    EXPECT_EQ(picture->RefCount(), 1);
    EXPECT_EQ(CreatePanoramaFromIvp(nullptr), nullptr);

    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama());
    ASSERT_TRUE(panorama);
    ASSERT_EQ(panorama->GetPicture()->SetComment(nullptr), 1);
    panorama->GetView().dAngleLeft = 1.0;
    EXPECT_FALSE(ReadIvp(panorama.get()));
    // With no comment there is nothing to parse, so unlike a refused text the record is not reset.
    EXPECT_EQ(panorama->GetView().dAngleLeft, 1.0);  // no comment: nothing reset
    EXPECT_FALSE(ReadIvp(nullptr));
    EXPECT_FALSE(WriteIvp(nullptr));
}

TEST(PanoramaIvp, MagicOnlyCommentGivesTheResetRecord) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->Create(2, 2), 1);
    ASSERT_EQ(picture->SetComment(kIvpMagic), 1);
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(picture.get()));
    ASSERT_TRUE(panorama);
    // A magic-only comment reads no values, and the panorama's record then matches a freshly
    // constructed PanoramaView.
    const PanoramaView fresh;
    const std::vector<double> got = Values(panorama->GetView()), want = Values(fresh);
    for (int i = 0; i < 27; ++i) EXPECT_EQ(got[i], want[i]) << i;
    // One reference is the test's and one the panorama's, which keeps the picture.
    EXPECT_EQ(picture->RefCount(), 2);
}

}  // namespace
