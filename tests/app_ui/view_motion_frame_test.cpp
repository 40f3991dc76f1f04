// One frame of the view's motion on a real document: one-shot values act once, speeds on every
// frame, limits keep the pending wheel steps, and the wide strip does not move.
#include "document/oskerra_doc.h"
#include "document_image.h"
#include "document_pictures.h"
#include "lens/lens_image.h"
#include "lens_file_opener.h"
#include "view_motion_frame.h"
#include "view_motion_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace oskerra;

const FrameSteps kAt30Fps{TurnStepAt(30), ZoomStepAt(30)};

// A document holding what the lens-file dialog hands over for `kind`.
void Fill(COskerraDoc& doc, int kind) {
    Corvato::COpenLensFile record;
    std::memset(&record, 0, sizeof record);
    FillAcceptedRecord(record, kind);
    doc.SetLensType(kind);
    if (kind == 0) {
        const Ref<Bitmap24> photograph = Ref<Bitmap24>::Adopt(record.pLensImage->GetImage());
        ASSERT_EQ(doc.SetPlainPicture(photograph.get()), 0);
        ASSERT_TRUE(doc.BuildPlainBitmap());
    } else {
        ASSERT_EQ(doc.TakeLensPanorama(record.pPanorama), 0);
    }
    ReleaseLensFileRecord(record);
}

TEST(ViewMotionFrame, AOneShotTurnActsOnceAndASpeedOnEveryFrame) {
    COskerraDoc doc;
    Fill(doc, 3);
    ASSERT_NE(doc.GetViewRenderer(), nullptr);
    ViewMotionState state;
    EXPECT_FALSE(MoveViewOneFrame(doc, state, kAt30Fps));  // nothing to do

    state.horizontal.oneShot = 20;
    ASSERT_TRUE(MoveViewOneFrame(doc, state, kAt30Fps));
    EXPECT_NEAR(doc.Pan(), 20 * kAt30Fps.turn, 1e-12);
    EXPECT_EQ(state.horizontal.oneShot, 0);
    EXPECT_FALSE(MoveViewOneFrame(doc, state, kAt30Fps));  // used up
    EXPECT_NEAR(doc.Pan(), 20 * kAt30Fps.turn, 1e-12);

    // A one-shot value goes before the speed on its frame; the speed then goes on.
    state.vertical.continuous = -5;
    state.vertical.oneShot = 10;
    ASSERT_TRUE(MoveViewOneFrame(doc, state, kAt30Fps));
    EXPECT_NEAR(doc.Tilt(), 10 * kAt30Fps.turn, 1e-12);
    ASSERT_TRUE(MoveViewOneFrame(doc, state, kAt30Fps));
    ASSERT_TRUE(MoveViewOneFrame(doc, state, kAt30Fps));
    EXPECT_NEAR(doc.Tilt(), 0, 1e-12);
    // The renderer is left where the document says it looks, drawn anew.
    EXPECT_EQ(doc.GetViewRenderer()->GetElevation(), doc.Tilt());
    EXPECT_EQ(doc.GetViewRenderer()->GetAzimuth(), doc.Pan());
}

TEST(ViewMotionFrame, AZoomAppliedAsAskedDropsTheWheelStepsAndOneRefusedKeepsThem) {
    COskerraDoc doc;
    Fill(doc, 3);
    ViewMotionState state;
    state.wheelSteps = 3;
    state.zoom.continuous = 2;
    const double before = doc.Zoom();
    ASSERT_TRUE(MoveViewOneFrame(doc, state, kAt30Fps));
    EXPECT_DOUBLE_EQ(doc.Zoom(), before * (1 + 2 * kAt30Fps.zoom));
    EXPECT_EQ(state.wheelSteps, 0);

    // Zoomed out to where one more step would show more than 120° across: refused, steps kept.
    ViewRenderer& view = *doc.GetViewRenderer();
    double zoom = doc.Zoom();
    while (view.HorizontalFieldOfViewAt(zoom * (1 - 2 * kAt30Fps.zoom)) <= kWidestViewAngle) zoom *= 1 - 2 * kAt30Fps.zoom;
    doc.SetViewDirection(doc.Pan(), doc.Tilt(), view.SetZoom(zoom));
    state.zoom.continuous = -2;
    state.wheelSteps = -3;
    EXPECT_FALSE(MoveViewOneFrame(doc, state, kAt30Fps));
    EXPECT_EQ(state.wheelSteps, -3);
    EXPECT_EQ(doc.Zoom(), zoom);
}

TEST(ViewMotionFrame, TheWideStripDoesNotMove) {
    COskerraDoc doc;
    Fill(doc, 3);
    doc.SetWideMode(true);
    ASSERT_TRUE(doc.BuildWideViewRenderer());
    ViewMotionState state;
    state.horizontal.continuous = 20;
    state.zoom.oneShot = 1;
    EXPECT_FALSE(MoveViewOneFrame(doc, state, kAt30Fps));
    EXPECT_EQ(doc.Pan(), 0);
}

TEST(ViewMotionFrame, AnOrdinaryPictureIsPannedScrolledAndMagnifiedWithinItsLimits) {
    COskerraDoc doc;
    Fill(doc, 0);
    ASSERT_DOUBLE_EQ(doc.SetPlainMagnification(2), 2);
    const PlainWindow start = doc.Window();  // 200 × 150 at (100, 75) of 400 × 300
    ViewMotionState state;
    state.horizontal.oneShot = 20;   // turning left shows more of the left
    state.vertical.oneShot = -20;    // turning down shows more of the bottom
    state.wheelSteps = 2;
    state.zoom.oneShot = 1;
    const QImage before = ScreenImage(doc);
    ASSERT_TRUE(MoveViewOneFrame(doc, state, kAt30Fps));
    EXPECT_NE(ScreenImage(doc), before);  // the bitmap was rebuilt for painting
    EXPECT_NEAR(doc.GetPlainMagnification(), 2 * (1 + kAt30Fps.zoom), 0.02);
    EXPECT_EQ(state.wheelSteps, 0);
    // The pan and scroll came first (8 pixels each), then the zoom kept the window's centre.
    EXPECT_EQ(doc.Window().x + doc.Window().width / 2, start.x - 8 + start.width / 2);
    EXPECT_EQ(doc.Window().y + doc.Window().height / 2, start.y + 8 + start.height / 2);

    doc.SetPlainMagnification(20);
    state.wheelSteps = 2;
    state.zoom.continuous = 1;
    ASSERT_TRUE(MoveViewOneFrame(doc, state, kAt30Fps));
    EXPECT_EQ(state.wheelSteps, 2);  // held at the limit: the ticks count down instead
}

}  // namespace
