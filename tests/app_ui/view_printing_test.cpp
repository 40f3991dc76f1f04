// Printing the main window's picture: the page carries the picture fitted to the printable area, and
// the print and preview commands reach a printer through the dialogs they are given.
#include "app_test_support.h"
#include "document/oskerra_doc.h"
#include "document_pictures.h"
#include "main_frame.h"
#include "view_printing.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

namespace {

using oskerra::CMainFrame;

TEST(ViewPrinting, ThePictureIsFittedIntoTheAreaKeepingItsAspectAndCentred) {
    struct Case {
        QSize picture;
        QRect area;
        QRect fitted;
    };
    // The cases fit a scale equal to the smaller of area width over picture width and area height
    // over picture height, with the result centred in the area. 200×100 into 100×100 scales by 0.5
    // to 100×50 at y (100 − 50) / 2 = 25. 10×10 into 400×200 at (20, 30) scales by 20 to 200×200
    // at x 20 + 100 = 120. A zero side gives an empty rect.
    const Case cases[] = {
        {{200, 100}, {0, 0, 100, 100}, {0, 25, 100, 50}},        // wide picture, square page
        {{100, 200}, {0, 0, 100, 100}, {25, 0, 50, 100}},        // tall picture
        {{10, 10}, {20, 30, 400, 200}, {120, 30, 200, 200}},     // small picture grows, offset area
        {{300, 150}, {0, 0, 300, 150}, {0, 0, 300, 150}},        // same aspect fills it
        {{0, 10}, {0, 0, 100, 100}, {}},                         // nothing to print
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width() * 1000 + c.picture.height());
        EXPECT_EQ(oskerra::FitPictureInto(c.picture, c.area), c.fitted);
    }
}

TEST(ViewPrinting, ThePageShowsThePicturesPixelsWhereItWasFitted) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 0, 0));
    // Only the last column is blue, so the test can find where the picture's right edge lands.
    for (int y = 0; y < 20; ++y) picture.setPixel(39, y, qRgb(0, 0, 200));  // the right edge is blue
    QImage page(100, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // 40×20 on a 100×100 page scales by 2.5 to 100×50, placed on rows 25 to 74.
        oskerra::PaintPictureOnPage(painter, picture, page.rect());
    }
    EXPECT_EQ(page.pixel(50, 10), qRgb(255, 255, 255));  // above the picture
    EXPECT_EQ(page.pixel(50, 90), qRgb(255, 255, 255));  // below it
    EXPECT_EQ(qRed(page.pixel(10, 50)), 200);             // inside, scaled up 2.5 times
    EXPECT_EQ(qRed(page.pixel(90, 50)), 200);
    EXPECT_GT(qBlue(page.pixel(99, 50)), 150);            // its right edge reaches the page's
    // (50, 26) lies just inside the picture's top edge at row 25.
    EXPECT_GT(qRed(page.pixel(50, 26)), 150);
}

// Each test has a shown main window built with its own print dialogs and a kind 3 photograph
// already open. Both dialogs send the printer's output to the PDF file at pdf.
class PrintCommandTest : public CleanSettingsTest {
protected:
    void SetUp() override {
        CleanSettingsTest::SetUp();
        oskerra::ViewOptions options;
        // The print dialog counts its calls and returns acceptPrint, so a test can cancel. pdf is
        // set only at the end of SetUp, but the lambda reads it through this when it is called.
        options.printDialogs.print = [this](QPrinter& printer, QWidget*) {
            ++printDialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return acceptPrint;
        };
        // The preview opens no dialog and calls paint itself at once, so the page is drawn into
        // the same file.
        options.printDialogs.preview = [this](QPrinter& printer, QWidget*, const std::function<void(QPrinter*)>& paint) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            paint(&printer);
        };
        frame = std::make_unique<CMainFrame>(std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()),
                                             nullptr, std::move(options));
        frame->show();
        frame->ClientArea()->setFixedSize(240, 160);
        QCoreApplication::processEvents();
        dialog.answer = 1;
        dialog.fill = [](Corvato::COpenLensFile& record) { FillAcceptedRecord(record, 3); };
        ASSERT_TRUE(frame->ControlBar()->OpenLensPhotograph(""));
        // The file lives inside the temporary folder, which QTemporaryDir removes along with the
        // fixture.
        pdf = folder.path() + "/page.pdf";
    }
    // The menu's action for a command, as the user picks it.
    void Trigger(int commandId) {
        // The first action whose data holds the command id is triggered, as picking it from the
        // menu would.
        for (QAction* action : frame->findChildren<QAction*>())
            if (action->data().toInt() == commandId) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no menu entry " << commandId;
    }
    // −1 means no file was written.
    qint64 PdfSize() const { return QFile(pdf).exists() ? QFile(pdf).size() : -1; }
    // A baseline: a null picture printed to a file of its own. PrintPicture must report success
    // even with nothing to draw.
    qint64 EmptyPageSize() const {
        const QString path = folder.path() + "/empty.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        EXPECT_TRUE(oskerra::PrintPicture(printer, QImage()));
        return QFile(path).size();
    }

    FakeLensDialog dialog;
    std::unique_ptr<CMainFrame> frame;
    QTemporaryDir folder;
    QString pdf;
    bool acceptPrint = true;
    int printDialogs = 0;
};

TEST_F(PrintCommandTest, PrintingFromTheMenuWritesThePictureToThePrinter) {
    acceptPrint = false;
    // 57607 is the print command; with the dialog cancelled, nothing may be written.
    Trigger(57607);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(PdfSize(), -1);  // cancelled: nothing printed

    acceptPrint = true;
    Trigger(57607);
    // A page holding the picture is far larger than an empty page.
    EXPECT_GT(PdfSize(), EmptyPageSize() + 2'000);
    // A PDF begins with %PDF-, and this page must also carry an image object.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_TRUE(file.readAll().contains("/Image"));
}

TEST_F(PrintCommandTest, ThePreviewDrawsTheSamePage) {
    // 57609 is the preview command; it must paint without ever calling the print dialog.
    Trigger(57609);
    EXPECT_EQ(printDialogs, 0);
    EXPECT_GT(PdfSize(), EmptyPageSize() + 2'000);
}

TEST(PrintMenu, PrintIsOnCtrlP) {
    FakeLensDialog dialog;
    // The window is built but not shown; only its actions are inspected.
    CMainFrame frame(std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()));
    int found = 0;
    // Exactly one action carries the print command id, and it has Ctrl+P.
    for (QAction* action : frame.findChildren<QAction*>())
        if (action->data().toInt() == 57607) {
            ++found;
            EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        }
    EXPECT_EQ(found, 1);
}

}  // namespace
