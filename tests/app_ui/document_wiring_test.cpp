// The main window's document: what the lens-file dialog accepted becomes the document, the control
// bar follows it, and the client area shows it at the area's size.
#include "app_test_support.h"
#include "document/oskerra_doc.h"
#include "document_image.h"
#include "document_pictures.h"
#include "main_frame.h"

#include <QTest>

#include <memory>

namespace {

using oskerra::CMainFrame;

class DocumentWiringTest : public CleanSettingsTest {
protected:
    void SetUp() override {
        CleanSettingsTest::SetUp();
        frame = std::make_unique<CMainFrame>(
            std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()));
    }
    // Shows the window with a client area of a known size (the offscreen screen's size varies).
    void ShowWithArea(QSize area) {
        frame->show();
        frame->setWindowState(Qt::WindowNoState);
        frame->ClientArea()->setFixedSize(area);
        frame->adjustSize();
        QCoreApplication::processEvents();
    }
    bool OpenAccepted(int kind) {
        dialog.answer = 1;
        dialog.fill = [kind](Corvato::COpenLensFile& record) { FillAcceptedRecord(record, kind); };
        return frame->ControlBar()->OpenLensPhotograph("");
    }
    bool Enabled(int id) const { return frame->ControlBar()->Button(id)->isEnabled(); }

    FakeLensDialog dialog;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(DocumentWiringTest, EachAcceptedKindBecomesTheDocumentAndTheControlsFollow) {
    struct Case {
        int kind;
        bool panorama;
        bool widen;  // 1013: only a panorama can be widened
    };
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, true, true}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CleanSettingsTest::SetUp();
        frame = std::make_unique<CMainFrame>(
            std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()));
        frame->Document().SetInitialFolder("/samples");
        ShowWithArea({240, 160});
        EXPECT_FALSE(Enabled(1016));  // nothing to save before a picture
        MessageRecorder messages;
        ASSERT_TRUE(OpenAccepted(c.kind));
        COskerraDoc& doc = frame->Document();
        EXPECT_TRUE(messages.texts.empty());
        EXPECT_EQ(doc.LensType(), c.kind);
        EXPECT_FALSE(doc.PictureBytes().empty());
        EXPECT_EQ(doc.GetPanorama() != nullptr, c.panorama);
        EXPECT_EQ(doc.GetPlainPicture() != nullptr, !c.panorama);
        EXPECT_TRUE(doc.InitialFolder().empty());  // the successful opening was noted
        EXPECT_TRUE(Enabled(1016));
        EXPECT_EQ(Enabled(1013), c.widen);
        EXPECT_TRUE(Enabled(1008));  // a screen picture exists, so the view can move
    }
}

TEST_F(DocumentWiringTest, AnAcceptedRecordWithoutAPictureShowsTheConversionFailure) {
    for (int kind : {0, 3}) {
        SCOPED_TRACE(kind);
        MessageRecorder messages;
        dialog.answer = 1;
        dialog.fill = [kind](Corvato::COpenLensFile& record) { record.nViewType = kind; };
        frame->ControlBar()->OpenLensPhotograph("");
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], OskerraStrings().Text(61452));
        EXPECT_EQ(frame->Document().GetPanorama(), nullptr);
        EXPECT_FALSE(Enabled(1013));
        EXPECT_FALSE(Enabled(1008));  // no screen picture to move
    }
}

TEST_F(DocumentWiringTest, TheClientAreaShowsTheDocumentAtItsSizeAndFollowsResizing) {
    for (int kind : {3, 0}) {
        SCOPED_TRACE(kind);
        ShowWithArea({240, 160});
        ASSERT_TRUE(OpenAccepted(kind));
        for (QSize area : {QSize(240, 160), QSize(150, 190)}) {
            ShowWithArea(area);
            int width = 0, height = 0;
            frame->Document().WantedScreenSize(width, height);
            EXPECT_EQ(QSize(width, height), area);
            const QImage expected = oskerra::ScreenImage(frame->Document());
            ASSERT_EQ(expected.size(), area);
            const QImage shown = frame->ClientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), area);
            // The picture covers the whole area (an ordinary one fitted into it) and is what the
            // document built, the right way up.
            EXPECT_EQ(WhitePixels(shown), 0);
            for (QPoint at : {QPoint(1, 1), QPoint(area.width() - 2, area.height() - 2), QPoint(40, 100)})
                EXPECT_EQ(shown.pixel(at), expected.convertToFormat(QImage::Format_RGB32).pixel(at)) << at.x();
            // The ramp photograph grows greener towards its top line.
            if (kind == 0) {
                EXPECT_GT(qGreen(shown.pixel(5, 2)), qGreen(shown.pixel(5, area.height() - 3)) + 50);
            }
        }
    }
}

TEST_F(DocumentWiringTest, WithoutAPictureTheClientAreaStaysWhite) {
    ShowWithArea({120, 90});
    const QImage shown = frame->ClientArea()->grab().toImage();
    EXPECT_EQ(WhitePixels(shown), 120 * 90);
}

}  // namespace
