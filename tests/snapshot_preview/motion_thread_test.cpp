// The preview's motion thread: it moves the live view and has each changed frame shown, tells the
// dialog to stop its wheel at a zoom limit, never blocks the window, and ends promptly.
#include "preview_fixture.h"

#include "sync_event.h"

#include <QSignalSpy>

#include <cmath>
#include <memory>
#include <thread>

namespace snapshot_test {
namespace {

class MotionThreadTest : public PreviewTest {
protected:
    double LiveAzimuth() const {
        TimedLock lock(job_->mutex, std::chrono::milliseconds(1000));
        return job_->liveView ? job_->liveView->GetAzimuth() : 0.0;
    }
    double LiveHorizontalView() const {
        TimedLock lock(job_->mutex, std::chrono::milliseconds(1000));
        return job_->liveView ? job_->liveView->GetHorizontalFieldOfView() : 0.0;
    }
};

TEST_F(MotionThreadTest, ATurningViewIsShownInTheFrame) {
    Open();
    const QPoint centre = FrameCentre();
    const QRgb before = preview_->grab().toImage().pixel(centre);
    const double azimuth = LiveAzimuth();
    preview_->SetHorizontalSpeed(30, false);
    EXPECT_TRUE(PumpUntil([&] { return std::abs(LiveAzimuth() - azimuth) > 0.2; }));
    preview_->SetHorizontalSpeed(0, false);
    PumpFor(100);
    // The window took the new frame in: the frame's middle shows another part of the panorama.
    EXPECT_NE(preview_->grab().toImage().pixel(centre), before);
}

TEST_F(MotionThreadTest, AOneShotStepMovesOnceAndStops) {
    Open();
    const double azimuth = LiveAzimuth();
    preview_->SetHorizontalSpeed(20, true);
    preview_->SetHorizontalSpeed(0, false);  // the continuous speed is gone; the one-shot step stays
    EXPECT_TRUE(PumpUntil([&] { return LiveAzimuth() != azimuth; }));
    const double moved = LiveAzimuth();
    PumpFor(200);
    EXPECT_DOUBLE_EQ(LiveAzimuth(), moved);
}

TEST_F(MotionThreadTest, ZoomingOutStopsAt130DegreesAndStopsTheWheel) {
    Open();
    QSignalSpy stopWheel(preview_, &snapshot::CPaperPreview::wheelTimerStopWanted);
    preview_->SetZoomSpeed(-60, false);
    EXPECT_TRUE(PumpUntil([&] { return stopWheel.count() > 0; }));
    preview_->SetZoomSpeed(0, false);
    EXPECT_LE(LiveHorizontalView(), snapshot::kWidestPreviewView + 1e-6);
    EXPECT_GT(LiveHorizontalView(), snapshot::kWidestPreviewView - 0.05);
}

// Holds the job's mutex on another thread for a while, as a long user-interface operation would.
class JobHolder {
public:
    JobHolder(TimedMutex& mutex, int milliseconds) {
        thread_ = std::thread([&mutex, milliseconds, this] {
            mutex.Lock();
            held_.Set();
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            mutex.Unlock();
        });
        held_.Wait(-1);
    }
    ~JobHolder() { thread_.join(); }

private:
    SyncEvent held_{SyncEvent::ResetMode::kManual};
    std::thread thread_;
};

TEST_F(MotionThreadTest, TheThreadEndsPromptlyWhateverItWasWaitingFor) {
    struct StopCase {
        const char* name;
        bool jobHeldElsewhere;
    };
    for (const StopCase c : {StopCase{"the window does not answer", false}, StopCase{"the job is held", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Open();
        // Either frames keep changing while nobody handles the window's events, so that the thread
        // sits in its wait for the window to show a frame, or the view rests and the thread finds
        // the job busy at every frame, when the preview is closed.
        std::unique_ptr<JobHolder> holder;
        if (c.jobHeldElsewhere) {
            holder = std::make_unique<JobHolder>(job_->mutex, 1500);
        } else {
            preview_->SetHorizontalSpeed(40, false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const auto start = std::chrono::steady_clock::now();
        delete preview_;
        preview_ = nullptr;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 300);
    }
}

TEST_F(MotionThreadTest, ASpeedWaitsAtMostASecondForTheJob) {
    Open();
    preview_->SetVerticalSpeed(3, false);
    JobHolder holder(job_->mutex, 1800);
    const auto start = std::chrono::steady_clock::now();
    preview_->SetVerticalSpeed(9, false);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(took.count(), 900);
    EXPECT_LT(took.count(), 1500);
    PumpUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1900); });
    // The setter gave up without the job: the speed it could not store is not there.
    EXPECT_EQ(preview_->Speeds().vertical, 3);
    preview_->SetVerticalSpeed(0, false);
}

TEST_F(MotionThreadTest, TheWindowCanAlwaysTakeTheJobWhileTheThreadRuns) {
    Open();
    preview_->SetHorizontalSpeed(25, false);
    preview_->SetVerticalSpeed(5, false);
    // Every speed change waits for the job's mutex; none may run out while frames are being made.
    for (int i = 0; i < 40; ++i) {
        const auto start = std::chrono::steady_clock::now();
        preview_->SetZoomSpeed(i % 2, false);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 500);
        EXPECT_EQ(preview_->Speeds().zoom, i % 2);
        PumpFor(5);
    }
    preview_->SetHorizontalSpeed(0, false);
    preview_->SetVerticalSpeed(0, false);
    preview_->SetZoomSpeed(0, false);
    EXPECT_GT(preview_->MeasuredFps(), 0);
}

TEST_F(MotionThreadTest, AJobWithoutPicturesOrRoomStaysQuiet) {
    // No source was prepared: nothing to show or move, but the window and its thread keep working.
    preview_ = new snapshot::CPaperPreview(*job_, dialog_.get());
    preview_->setGeometry(0, 0, kWidth, kHeight);
    preview_->SetScreenDpi(96, 96);
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    preview_->SetHorizontalSpeed(30, true);
    preview_->SetZoomSpeed(-5, false);
    const QPoint inside = FrameCentre();
    QTest::mousePress(preview_, Qt::LeftButton, Qt::ControlModifier, inside);
    MoveMouse(preview_, inside + QPoint(0, 40), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseRelease(preview_, Qt::LeftButton, Qt::ControlModifier, inside + QPoint(0, 40));
    PumpFor(100);
    EXPECT_GT(Frame().Width(), 0);
    EXPECT_FALSE(preview_->grab().isNull());

    // Squeezed to nothing and back: the layout follows without a sheet to draw in between.
    for (QSize size : {QSize(0, 0), QSize(3, 2), QSize(kWidth, kHeight)}) {
        SCOPED_TRACE(size.width());
        preview_->resize(size);
        PumpFor(30);
        const snapshot::PreviewGeometry& g = preview_->Geometry();
        EXPECT_LE(g.paper.Width(), std::max(size.width(), 1) * 10);
        EXPECT_GE(g.paper.Width(), 0);
    }
    EXPECT_EQ(preview_->Speeds().zoom, 0);  // the Ctrl drag ended
}

}  // namespace
}  // namespace snapshot_test
