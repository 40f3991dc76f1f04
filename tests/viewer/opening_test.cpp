// Opening pictures in the viewer: panoramas with their record and plain 2:1 pictures from cameras.
#include "viewer_fixture.h"

#include <QStatusBar>

namespace {

TEST_F(ViewerTest, OpensAPlain2To1PictureAsTheWholeSphereLookingThroughItsCentreColumn) {
    // The three pictures cover a lossless PNG, a lossy JPEG and a BMP. Near's tolerance absorbs
    // the JPEG's colour shifts.
    for (const char* name : {"camera.png", "phone.jpg", "stitched.bmp"}) {
        const QString path = SavedPicture(name, MarkedSphere());
        OpenAndWait(path);
        // An azimuth of exactly 0 means the first view faces the centre column, where MarkedSphere
        // puts the red mark.
        EXPECT_EQ(Player().GetHorizontalAngle(), 0) << name;
        EXPECT_TRUE(Near(MiddleOfView(), qRgb(255, 0, 0))) << name << std::hex << " " << MiddleOfView();
        const QString status = window_->statusBar()->currentMessage();
        EXPECT_TRUE(status.contains("全天球")) << name << ": " << status.toStdString();
        EXPECT_TRUE(window_->windowTitle().contains(name)) << window_->windowTitle().toStdString();
    }
}

TEST_F(ViewerTest, RefusesOtherShapesWithoutARecordAndSaysWhatWouldWork) {
    // 400×400 is 1:1, not 2:1, and carries no record, so it must be refused.
    const QString square = SavedPicture("square.png", MarkedSphere(400, 400));
    MessageBoxAnswer answer;
    EXPECT_FALSE(window_->OpenFile(square));
    EXPECT_TRUE(answer.text.contains("2:1")) << answer.text.toStdString();
    EXPECT_TRUE(answer.text.contains("ombrina convert")) << answer.text.toStdString();
    // A zoom of 0 is the state OpenAndWait waits to leave, so it shows that nothing was loaded.
    EXPECT_EQ(Player().GetZoomRatio(), 0);  // nothing is shown
}

}  // namespace
