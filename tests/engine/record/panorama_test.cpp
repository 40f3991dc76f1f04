/*
 * Checks the panorama object and its compact text form. A panorama made at a given size must hold
 * an all-black picture and the reset view record, and impossible sizes must give nullptr. The
 * picture is held by reference count: SetPicture and destruction move that count.
 * FormatPanoramaViewText must match kCompactGolden byte for byte, also while a decimal-comma
 * locale is in force. CompactRecord feeds both text tests, so they compare the same record against
 * the same string.
 */
#include "record/ivp_comma_locale.h"
#include "record/panorama.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The double nearest pi/2. It is compared with EXPECT_EQ, so the reset must produce exactly this
// value, not one a bit off.
constexpr double kHalfPi = 1.5707963267948966;

// Scans Width()*3 bytes per row, three bytes per pixel, and stops at the first nonzero byte. Bytes
// past the last pixel of a row are not looked at.
bool AllBlack(const Bitmap24& picture) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width() * 3; ++x)
            if (picture.GetRows()[y][x] != 0) return false;
    return true;
}

TEST(Panorama, NewPanoramaHasABlackPictureAndTheResetRecord) {
    // The smallest picture, an odd-sized one and a larger one, so the reset is not tied to one
    // size.
    const struct { int width, height; } sizes[] = {{1, 1}, {7, 3}, {640, 320}};
    for (const auto& s : sizes) {
        // Adopt takes over the reference CreatePanorama hands back, so the panorama is released at
        // the end of each pass.
        Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(s.width, s.height));
        ASSERT_TRUE(panorama);
        EXPECT_TRUE(panorama->IsKindOf(kTypePanorama));
        // A panorama holds a Bitmap24 but must not report itself as one.
        EXPECT_FALSE(panorama->IsKindOf(kTypeBitmap24));
        Bitmap24* picture = panorama->GetPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetSize(), std::make_pair(s.width, s.height));
        EXPECT_TRUE(AllBlack(*picture));
        const PanoramaView& v = panorama->GetView();
        EXPECT_EQ(v.dAngleRight, 0);
        EXPECT_EQ(v.dAngleLeft, 0);
        EXPECT_EQ(v.dAngleAbove, kHalfPi);
        EXPECT_EQ(v.dAngleBelow, -kHalfPi);
        EXPECT_EQ(v.dViewerZoomRatio, 0);
        EXPECT_EQ(v.dRadiusAngle, 0);
        // The reset curve is a ramp 0, 0.1 … 1.0 over kCurvePoints points. DOUBLE_EQ allows the
        // last bits to differ from i / 10.0.
        for (int i = 0; i < kCurvePoints; ++i) EXPECT_DOUBLE_EQ(v.dCurveArray[i], i / 10.0);
    }
    // With no arguments the picture must be 1x1.
    Ref<Panorama> byDefault = Ref<Panorama>::Adopt(CreatePanorama());
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(byDefault->GetPicture()->GetSize(), std::make_pair(1, 1));
}

TEST(Panorama, ImpossiblePictureSizesMakeNoPanorama) {
    // Zero or negative sides, and 1 << 20 on both sides: that is 2^40 pixels, whose byte count
    // cannot fit in an int. Each must give nullptr.
    const struct { int width, height; } sizes[] = {{0, 0}, {0, 5}, {5, 0}, {-1, 4}, {4, -1}, {1 << 20, 1 << 20}};
    for (const auto& s : sizes) EXPECT_EQ(CreatePanorama(s.width, s.height), nullptr) << s.width << "x" << s.height;
}

TEST(Panorama, PictureIsSharedByReference) {
    Ref<Bitmap24> first = Ref<Bitmap24>::Adopt(CreateBitmap24());
    Ref<Bitmap24> second = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(first && second);
    {
        // A null element with a picture is expected to still give a panorama that holds a second
        // reference to the picture.
        Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanoramaFromXml(nullptr, first.get()));
        ASSERT_TRUE(panorama);
        EXPECT_EQ(panorama->GetPicture(), first.get());
        EXPECT_EQ(first->RefCount(), 2);
        panorama->SetPicture(first.get());  // the same picture again must survive
        EXPECT_EQ(first->RefCount(), 2);
        panorama->SetPicture(second.get());
        // Switching pictures releases the old one and takes a reference to the new one.
        EXPECT_EQ(first->RefCount(), 1);
        EXPECT_EQ(second->RefCount(), 2);
        // Passing nullptr drops the held picture without taking another.
        panorama->SetPicture(nullptr);
        EXPECT_EQ(second->RefCount(), 1);
        panorama->SetPicture(second.get());
    }
    EXPECT_EQ(second->RefCount(), 1);  // destruction released it
    // Without a picture there is no panorama, even with no XML at all.
    EXPECT_EQ(CreatePanoramaFromXml(nullptr, nullptr), nullptr);
}

// One distinct value per field, so a misplaced field in the text shows up. dAngleAbove,
// dAngleBelow and curve points 0–9 keep their reset values. Point 10 is set to 123 to show the
// last element is written from the array too.
PanoramaView CompactRecord() {
    PanoramaView v;
    v.dAngleRight = 0.5;
    v.dAngleLeft = 6.25;
    v.dVisibleAngleRight = -0.125;
    v.dVisibleAngleLeft = 0.25;
    v.dVisibleAngleAbove = 0.75;
    v.dVisibleAngleBelow = -0.5;
    v.dViewerHorizontalAngle = 1.0;  // the viewer fields are not part of the compact text
    v.dViewerVerticalAngle = 2.0;
    v.dViewerZoomRatio = 3.0;
    v.dRadiusAngle = 1.8;
    v.dShadeRatioRight = 0.1;
    v.dShadeRatioLeft = 0.2;
    v.dShadeRatioAbove = 0.3;
    v.dShadeRatioBelow = 0.4;
    v.dCurveArray[10] = 123.0;
    return v;
}

const char kCompactGolden[] =
    "<?xml version=\"1.0\"?><PanoramaView>"
    "<dAngleRight>0.50000000000000</dAngleRight>"
    "<dAngleLeft>6.25000000000000</dAngleLeft>"
    "<dAngleAbove>1.57079632679490</dAngleAbove>"
    "<dAngleBelow>-1.57079632679490</dAngleBelow>"
    "<dVisibleAngleRight>-0.12500000000000</dVisibleAngleRight>"
    "<dVisibleAngleLeft>0.25000000000000</dVisibleAngleLeft>"
    "<dVisibleAngleAbove>0.75000000000000</dVisibleAngleAbove>"
    "<dVisibleAngleBelow>-0.50000000000000</dVisibleAngleBelow>"
    "<dRadiusAngle>1.80000000000000</dRadiusAngle>"
    "<dShadeRatioRight>0.10000000000000</dShadeRatioRight>"
    "<dShadeRatioLeft>0.20000000000000</dShadeRatioLeft>"
    "<dShadeRatioAbove>0.30000000000000</dShadeRatioAbove>"
    "<dShadeRatioBelow>0.40000000000000</dShadeRatioBelow>"
    "<dCurveArray>0.00000000000000</dCurveArray>"
    "<dCurveArray>0.10000000000000</dCurveArray>"
    "<dCurveArray>0.20000000000000</dCurveArray>"
    "<dCurveArray>0.30000000000000</dCurveArray>"
    "<dCurveArray>0.40000000000000</dCurveArray>"
    "<dCurveArray>0.50000000000000</dCurveArray>"
    "<dCurveArray>0.60000000000000</dCurveArray>"
    "<dCurveArray>0.70000000000000</dCurveArray>"
    "<dCurveArray>0.80000000000000</dCurveArray>"
    "<dCurveArray>0.90000000000000</dCurveArray>"
    "<dCurveArray>123.00000000000000</dCurveArray>"
    "</PanoramaView>";

TEST(PanoramaViewText, CompactTextMatchesTheFixedTemplate) {
    // An exact string compare: any change of order, precision or spacing fails.
    EXPECT_EQ(FormatPanoramaViewText(CompactRecord()), kCompactGolden);
}

TEST(PanoramaViewText, CompactTextIgnoresADecimalCommaLocale) {
    // While comma is active the same golden must come out, so the formatter is expected to write a
    // point whatever the locale.
    CommaLocale comma;
    // Skips rather than fails where no such locale exists.
    if (!comma.active()) GTEST_SKIP() << "no decimal-comma locale could be built (localedef missing)";
    EXPECT_EQ(FormatPanoramaViewText(CompactRecord()), kCompactGolden);
}

TEST(PanoramaViewText, LargeValuesArePrintedInFull) {
    PanoramaView v;
    // 1e20 is exact in a double, so fixed notation shows all 21 integer digits with no exponent.
    v.dAngleRight = 1e20;
    const std::string text = FormatPanoramaViewText(v);
    EXPECT_NE(text.find("<dAngleRight>100000000000000000000.00000000000000</dAngleRight>"), std::string::npos);
}

}  // namespace
