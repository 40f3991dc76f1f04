// What the preview paints: the sheet where the geometry puts it (printable part and margin band),
// the desk around it, and the live view inside the frame.
#include "preview_fixture.h"

#include "desk_art.h"
#include "dib_image.h"

#include <QDir>
#include <QImage>

#include <cstdio>

namespace snapshot_test {
namespace {

class RenderingTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        job_->layout.pictureX = 90000;
        job_->layout.pictureY = 70000;
        job_->layout.pictureWidth = 150000;
        job_->layout.pictureHeight = 100000;
    }
};

TEST_F(RenderingTest, ThePaperTheDeskAndTheViewAreWhereTheGeometrySays) {
    Open();
    PumpFor(50);
    const QImage shot = preview_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const snapshot::PreviewGeometry& g = preview_->Geometry();
    ASSERT_GT(g.paper.Width(), 100);
    ASSERT_GT(g.paper.Height(), 100);

    // Sheet: the printable part away from the frame, and the unprintable band inside the edge.
    const QPoint printableSpot(g.printable.right - 12, g.printable.bottom - 12);
    ASSERT_FALSE(preview_->ShownFrame().Contains(printableSpot.x(), printableSpot.y()));
    EXPECT_EQ(shot.pixel(printableSpot), snapshot::art::kPaperColour);
    const QPoint marginSpot(g.paper.right - 2, (g.paper.top + g.paper.bottom) / 2 + 3);
    ASSERT_LT(marginSpot.x(), g.paper.right);
    ASSERT_GE(marginSpot.x(), g.printable.right + 1);
    EXPECT_EQ(shot.pixel(marginSpot), snapshot::art::kMarginTint);

    // Desk: below the sheet's shadow, wood (red over blue), nothing like paper.
    const QRgb desk = shot.pixel((g.paper.left + g.paper.right) / 2, std::min(shot.height() - 2, g.paper.bottom + 20));
    EXPECT_GT(qRed(desk), qBlue(desk) + 20);
    EXPECT_LT(qRed(desk), 200);

    // Frame: its middle shows the live view's middle pixel.
    const snapshot::PixelRect frame = preview_->ShownFrame();
    QImage live;
    {
        TimedLock lock(job_->mutex, std::chrono::milliseconds(1000));
        ASSERT_TRUE(job_->liveView);
        CopyTopDownRgb32(*job_->liveView->GetTarget(), live);
    }
    ASSERT_EQ(live.width(), frame.Width());
    ASSERT_EQ(live.height(), frame.Height());
    for (QPoint inFrame : {QPoint(frame.Width() / 2, frame.Height() / 2), QPoint(5, 5),
                           QPoint(frame.Width() - 6, frame.Height() - 6)}) {
        SCOPED_TRACE(inFrame.x());
        const QRgb shown = shot.pixel(frame.left + inFrame.x(), frame.top + inFrame.y());
        const QRgb wanted = live.pixel(inFrame);
        EXPECT_NEAR(qRed(shown), qRed(wanted), 2);
        EXPECT_NEAR(qGreen(shown), qGreen(wanted), 2);
        EXPECT_NEAR(qBlue(shown), qBlue(wanted), 2);
    }

    // A picture to look at, beside the test's temporary files.
    const QString path = QDir::temp().filePath(QStringLiteral("ombrina-snapshot-preview.png"));
    if (shot.save(path)) std::printf("preview picture: %s\n", path.toLocal8Bit().constData());
}

TEST_F(RenderingTest, AnOrdinaryPictureFillsTheFrameWithItsShownWindow) {
    Open(/*plain=*/true);
    const snapshot::PixelRect frame = preview_->ShownFrame();
    int left = 0, top = 0, width = 0, height = 0;
    {
        TimedLock lock(job_->mutex, std::chrono::milliseconds(1000));
        ASSERT_TRUE(job_->plainPicture);
        left = job_->plainLeft, top = job_->plainTop, width = job_->plainWidth, height = job_->plainHeight;
    }
    ASSERT_GT(width, 0);
    // The window has the frame's shape.
    EXPECT_NEAR(static_cast<double>(width) / height, static_cast<double>(frame.Width()) / frame.Height(), 0.02);
    const QImage shot = preview_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Spots in the middle of the picture's 16-pixel checker squares (bottom-up memory rows),
    // against where the frame shows them.
    for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, std::pair{0.2, 0.3}, std::pair{0.8, 0.7}}) {
        SCOPED_TRACE(fx);
        const int px = (left + static_cast<int>(fx * width)) / 16 * 16 + 8;
        const int py = (top + static_cast<int>(fy * height)) / 16 * 16 + 8;
        ASSERT_LT(px, 640);
        ASSERT_LT(py, 480);
        const std::uint8_t* row = job_->plainPicture->GetRows()[480 - 1 - py];
        const double scale = static_cast<double>(frame.Width()) / width;
        const QRgb shown = shot.pixel(frame.left + static_cast<int>((px - left + 0.5) * scale),
                                      frame.top + static_cast<int>((py - top + 0.5) * scale));
        EXPECT_NEAR(qBlue(shown), row[px * 3 + 0], 8);
        EXPECT_NEAR(qGreen(shown), row[px * 3 + 1], 8);
        EXPECT_NEAR(qRed(shown), row[px * 3 + 2], 8);
    }
}

// How many pixels of the area beside the frame's top right are dark (the info box, over paper).
int DarkPixelsBesideFrame(const QImage& shot, const snapshot::PixelRect& frame) {
    int dark = 0;
    for (int y = frame.top; y < frame.top + 40; ++y)
        for (int x = frame.right + 24; x < frame.right + 124 && x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100) ++dark;
        }
    return dark;
}

TEST_F(RenderingTest, TheFrameInfoShowsBesideTheFrameWhileDragging) {
    Open();
    struct InfoCase {
        const char* name;
        bool corner;
    };
    for (const InfoCase c : {InfoCase{"view drag", false}, InfoCase{"corner drag", true}}) {
        SCOPED_TRACE(c.name);
        const snapshot::PixelRect frame = Frame();
        EXPECT_EQ(DarkPixelsBesideFrame(preview_->grab().toImage(), frame), 0);
        const QPoint from = c.corner ? HandleCentre(snapshot::kHandleTopLeft) : FrameCentre();
        QTest::mousePress(preview_, Qt::LeftButton, Qt::NoModifier, from);
        MoveMouse(preview_, from + QPoint(1, 0), Qt::LeftButton);
        const QImage during = preview_->grab().toImage();
        EXPECT_GT(DarkPixelsBesideFrame(during, Frame()), 1000);
        QTest::mouseRelease(preview_, Qt::LeftButton, Qt::NoModifier, from + QPoint(1, 0));
        PumpFor(50);
        EXPECT_EQ(DarkPixelsBesideFrame(preview_->grab().toImage(), Frame()), 0);
        const QString path = QDir::temp().filePath(QStringLiteral("ombrina-snapshot-preview-%1.png")
                                                       .arg(c.corner ? QStringLiteral("corner") : QStringLiteral("view")));
        if (during.save(path)) std::printf("preview picture: %s\n", path.toLocal8Bit().constData());
    }
}

TEST_F(RenderingTest, TheDeskTileJoinsItselfOnEverySide) {
    const QImage tile = snapshot::art::DeskTile(1.0).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(tile.width(), snapshot::art::kDeskTileSize);
    // Neighbouring columns (and rows) across the seam differ no more than neighbours inside do.
    auto difference = [&](QPoint a, QPoint b) {
        const QRgb p = tile.pixel(a), q = tile.pixel(b);
        return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    };
    const int last = tile.width() - 1;
    long seamColumns = 0, innerColumns = 0, seamRows = 0, innerRows = 0;
    for (int i = 0; i <= last; ++i) {
        seamColumns += difference(QPoint(last, i), QPoint(0, i));
        innerColumns += difference(QPoint(127, i), QPoint(128, i));
        seamRows += difference(QPoint(i, last), QPoint(i, 0));
        innerRows += difference(QPoint(i, 127), QPoint(i, 128));
    }
    EXPECT_LT(seamColumns, innerColumns * 2 + 256);
    EXPECT_LT(seamRows, innerRows * 2 + 256);
}

}  // namespace
}  // namespace snapshot_test
