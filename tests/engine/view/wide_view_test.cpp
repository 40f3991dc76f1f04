// The wide view: the whole horizontal range as a cylinder cut into strips.
#include "view/wide_view.h"
#include "view/view_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace view_test;

namespace {

// Builds a PanoramaView from four angles in radians, in the order right, left, above, below. The
// cases below pass right and left both 0 for what their labels call a full circle.
PanoramaView Range(double right, double left, double above, double below) {
    PanoramaView v;
    v.dAngleRight = right;
    v.dAngleLeft = left;
    v.dAngleAbove = above;
    v.dAngleBelow = below;
    return v;
}

}  // namespace

TEST(WideView, CreationChecksItsSizes) {
    // Each triple is width, height and strip count, in the order CreateWideView takes them. Zero
    // or negative values are refused, and so is a 20000 by 20000 strip even though every part is
    // positive.
    const int bad[][3] = {{0, 10, 1}, {10, 0, 1}, {10, 10, 0}, {-1, 10, 2}, {10, 10, -3}, {20000, 20000, 2}};
    for (const auto& b : bad) EXPECT_EQ(CreateWideView(b[0], b[1], b[2]), nullptr) << b[0] << " " << b[1] << " " << b[2];
    Ref<WideView> w = Ref<WideView>::Adopt(CreateWideView(100, 60, 3));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->IsKindOf(kTypeWideView));
    EXPECT_EQ(w->GetStripCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(w->GetStrip(i), nullptr);
        EXPECT_EQ(w->GetStrip(i)->Width(), 100);
        EXPECT_EQ(w->GetStrip(i)->Height(), 60);
    }
    // Strip indexes are checked against the count: 3 is one past the last of three strips, and -1
    // is below the first.
    EXPECT_EQ(w->GetStrip(3), nullptr);
    EXPECT_EQ(w->GetStrip(-1), nullptr);
    EXPECT_FALSE(w->Draw(kSampleBilinear));  // no panorama yet
}

TEST(WideView, CentreElevationFollowsWhereThePictureLies) {
    // Strips 200 × 100, 2 strips: 400 pixels across the span.
    struct Case {
        const char* name;
        PanoramaView record;
        enum { kMiddle, kHorizonCentred, kTopOnAbove, kBottomOnBelow } rule;
    };
    // Each case is named by where the picture's vertical range lies against the horizon, and its
    // rule says which edge or centre the view must pin to the record.
    const Case cases[] = {
        {"full sphere", Range(0, 0, kHalfPi, -kHalfPi), Case::kMiddle},
        {"reaches the zenith", Range(0, 0, kHalfPi, -0.3), Case::kMiddle},
        {"wholly above the horizon", Range(0, 0, 0.9, 0.2), Case::kBottomOnBelow},
        {"wholly below the horizon", Range(0, 0, -0.1, -0.8), Case::kTopOnAbove},
        {"horizon fits in the middle", Range(0, 0, 0.8, -0.7), Case::kHorizonCentred},
        {"more below than above", Range(0, 0, 0.1, -0.9), Case::kTopOnAbove},
        {"more above than below", Range(1.0, 2.0, 0.9, -0.05), Case::kBottomOnBelow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Panorama> p = MakeCodedPanorama(400, 200, c.record);
        Ref<WideView> w = Ref<WideView>::Adopt(CreateWideView(200, 100, 2));
        ASSERT_TRUE(w->AttachPanorama(p.get()));
        const double span = HorizontalSpan(c.record);
        // The horizontal scale is pixels per radian: the 400 strip columns share the record's
        // horizontal span, so a span of 2π would give 400 / 2π ≈ 63.66.
        EXPECT_NEAR(w->GetHorizontalScale(), 400 / span, 1e-9);
        const double x = w->GetHorizontalScale();
        // The strip is a cylinder: its rows follow tan(elevation), 100 rows high.
        EXPECT_NEAR(x * (std::tan(w->GetUpperElevation()) - std::tan(w->GetLowerElevation())), 100, 1e-9);
        // The height follows from the scale, so the rules only decide where that window sits. If
        // the span is 2π, 50 rows either side of the horizon reach atan(50 / 63.66) ≈ 0.666 rad.
        // That is inside both 0.8 and −0.7, so "horizon fits" centres on 0. With a top of only
        // 0.1, the upper edge is pinned to the record instead.
        switch (c.rule) {
            case Case::kMiddle:
                EXPECT_NEAR(w->GetCenterElevation(), (c.record.dAngleAbove + c.record.dAngleBelow) / 2, 1e-12);
                break;
            // Horizon centring is checked as exactly zero, not within a tolerance.
            case Case::kHorizonCentred: EXPECT_EQ(w->GetCenterElevation(), 0); break;
            case Case::kTopOnAbove: EXPECT_NEAR(w->GetUpperElevation(), c.record.dAngleAbove, 1e-12); break;
            case Case::kBottomOnBelow: EXPECT_NEAR(w->GetLowerElevation(), c.record.dAngleBelow, 1e-12); break;
        }
    }
}

TEST(WideView, HorizonStaysStraightAndColumnsRunAcrossTheStrips) {
    const PanoramaView rec = Range(0, 0, 1.0, -0.8);
    const int pw = 1000, ph = 400;
    Ref<Panorama> p = MakeCodedPanorama(pw, ph, rec);
    // Four strips of 125 columns make 500 columns for the 1000-column panorama, so each strip
    // column steps two panorama columns.
    Ref<WideView> w = Ref<WideView>::Adopt(CreateWideView(125, 150, 4));
    ASSERT_TRUE(w->AttachPanorama(p.get()));
    ASSERT_TRUE(w->Draw(kSampleNearest));
    const double x = w->GetHorizontalScale();
    // t is the centre elevation measured in strip pixels on the cylinder. At k = 75, half of the
    // 150 rows, the elevation below is atan2(t, x), the centre itself.
    const double t = x * std::tan(w->GetCenterElevation());
    for (int k = 0; k < 150; ++k) {
        // Strip row k shows elevation atan2(x·tan c − n/2 + k, x) in every column of every strip.
        const double elevation = std::atan2(t - 75 + k, x);
        // Panorama rows are linear in elevation, from dAngleBelow at row 0 to dAngleAbove at row
        // ph. For example, an elevation of 0.1 gives (0.1 + 0.8) · 400 / 1.8 = 200.
        const double expectedRow = (elevation - rec.dAngleBelow) * ph / (rec.dAngleAbove - rec.dAngleBelow);
        int firstRow = -1;
        for (int s = 0; s < 4; ++s) {
            for (int j = 0; j < 125; ++j) {
                int i, row;
                // Decode recovers, from a pixel of the coded panorama, the panorama column and row
                // it came from. A pixel that does not decode fails here.
                ASSERT_TRUE(Decode(w->GetStrip(s)->GetRows()[k] + 3 * j, i, row)) << s << " " << k << " " << j;
                // The first decoded row for strip row k becomes the reference. Every column of all
                // four strips must show exactly that row, which keeps the horizon straight.
                if (firstRow < 0) firstRow = row;
                ASSERT_EQ(row, firstRow) << "strip " << s << " column " << j << " row " << k;
                // Global column g = s·125 + j shows panorama column g·pw/500.
                const double expectedColumn = (s * 125.0 + j) * pw / 500;
                ASSERT_LE(std::fabs(i - expectedColumn), 1.0) << s << " " << j;
            }
        }
        EXPECT_LE(std::fabs(firstRow - expectedRow), 1.0) << k;
    }
}

TEST(WideView, FollowsAChangedRecordAndRefusesNonsense) {
    Ref<Panorama> p = MakeCodedPanorama(400, 200, Range(0, 0, 1.2, -1.0));
    Ref<WideView> w = Ref<WideView>::Adopt(CreateWideView(100, 80, 2));
    ASSERT_TRUE(w->AttachPanorama(p.get()));
    // The record spans 1.2 to −1.0, so the horizon fits and the centre is exactly 0.
    ASSERT_TRUE(w->Draw(kSampleBilinear));
    EXPECT_EQ(w->GetCenterElevation(), 0);
    // The owner moves the picture above the horizon: the next Draw derives the rows again.
    p->GetView().dAngleBelow = 0.1;
    p->GetView().dAngleAbove = 0.9;
    ASSERT_TRUE(w->Draw(kSampleBilinear));
    EXPECT_NEAR(w->GetLowerElevation(), 0.1, 1e-12);
    // Absurd values at draw time fail cleanly; attaching refuses them and keeps the old panorama.
    p->GetView().dAngleAbove = std::nan("");
    EXPECT_FALSE(w->Draw(kSampleBilinear));
    struct Bad {
        const char* name;
        PanoramaView record;
    };
    // Each of these records must be refused at attach time: equal top and bottom, top below
    // bottom, an infinite left angle, and a bottom at π/2 with the top above it.
    const Bad bad[] = {
        {"no vertical span", Range(0, 0, 0.3, 0.3)},
        {"upside down", Range(0, 0, -0.5, 0.5)},
        {"infinite", Range(0, INFINITY, 0.5, -0.5)},
        {"centre at the zenith", Range(0, 0, 2.0, kHalfPi)},
    };
    Ref<Panorama> good = MakeCodedPanorama(100, 50, Range(0, 0, 0.5, -0.5));
    ASSERT_TRUE(w->AttachPanorama(good.get()));
    for (const Bad& b : bad) {
        Ref<Panorama> q = MakeCodedPanorama(100, 50, b.record);
        EXPECT_FALSE(w->AttachPanorama(q.get())) << b.name;
        EXPECT_EQ(w->GetPanorama(), good.get()) << b.name;
        // A count of 1 means the refused panorama was not retained by the view; only this loop's
        // Ref holds it.
        EXPECT_EQ(q->RefCount(), 1) << b.name;
    }
    EXPECT_FALSE(w->AttachPanorama(nullptr));
    EXPECT_TRUE(w->Draw(kSampleNearest));
    // These values are refused as sampling modes.
    for (int mode : {2, -1, 7}) EXPECT_FALSE(w->Draw(mode)) << mode;
    // A strip resized behind the view's back is not written past its end.
    ASSERT_TRUE(w->GetStrip(1)->Create(10, 10));
    EXPECT_FALSE(w->Draw(kSampleBilinear));
}

TEST(WideView, RowRangesGiveTheSamePixelsAsOneDraw) {
    Ref<Panorama> p = MakeSpherePanorama(600, 300, Range(0, 0, 1.2, -1.0));
    Ref<WideView> w = Ref<WideView>::Adopt(CreateWideView(150, 90, 2));
    ASSERT_TRUE(w->AttachPanorama(p.get()));
    for (int mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
        ASSERT_TRUE(w->Draw(mode));
        Bitmap24* s0 = w->GetStrip(0);
        // The whole-draw bytes of strip 0 are kept, stride times 90 rows, so padding bytes are
        // compared too.
        const std::vector<std::uint8_t> whole(s0->GetBits(), s0->GetBits() + s0->Stride() * 90);
        // Zeroing the strip first means any row the two partial draws miss shows up as a
        // difference.
        FillTarget(s0, 0);
        // The 90 rows are split at row 31 into two calls that must together reproduce the single
        // draw in every sampling mode.
        ASSERT_TRUE(w->DrawRows(mode, 0, 31));
        ASSERT_TRUE(w->DrawRows(mode, 31, 90));
        EXPECT_EQ(0, std::memcmp(whole.data(), s0->GetBits(), whole.size())) << mode;
    }
}

// The strips' last column falls exactly on the picture's last column when they are as wide as the
// picture together: that column is shown, not black. A full turn reads across its seam instead.
TEST(WideView, LastColumnOfTheStripsShowsThePicturesLastColumn) {
    struct Case {
        const char* name;
        PanoramaView record;
    };
    const Case cases[] = {
        {"180 degrees", Range(3 * kHalfPi, kHalfPi, 1.0, -1.0)},
        {"full circle", Range(0, 0, 1.0, -1.0)},
    };
    // Four strips of 100 columns give exactly the 400 panorama columns, so column 99 of strip 3 is
    // global column 399, the picture's last. In the 180-degree case that column sits on the
    // picture's edge and must still be sampled.
    const int pw = 400, ph = 200;
    for (const Case& c : cases) {
        Ref<Panorama> p = MakeCodedPanorama(pw, ph, c.record);
        Ref<WideView> w = Ref<WideView>::Adopt(CreateWideView(100, 60, 4));
        ASSERT_TRUE(w->AttachPanorama(p.get()));
        for (int mode : {kSampleNearest, kSampleBilinear, kSampleVerticalLinear}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            ASSERT_TRUE(w->Draw(mode));
            for (int s = 0; s < 4; ++s) {
                for (int k = 0; k < 60; ++k) {
                    const std::uint8_t* last = w->GetStrip(s)->GetRows()[k] + 3 * 99;
                    // Any all-zero pixel in column 99 of any strip counts as black and fails the
                    // case.
                    ASSERT_NE(last[0] | last[1] | last[2], 0) << "strip " << s << " row " << k;
                }
            }
            // Strip row 30, column 99 of the last strip shows panorama column pw − 1 exactly.
            int i = -1, j = -1;
            // Bilinear sampling mixes neighbouring pixels, so only the other two modes are decoded
            // for the exact column. Row 30 is the middle of the 60 rows.
            if (mode != kSampleBilinear) {
                ASSERT_TRUE(Decode(w->GetStrip(3)->GetRows()[30] + 3 * 99, i, j));
                EXPECT_EQ(i, pw - 1);
            }
        }
    }
}
