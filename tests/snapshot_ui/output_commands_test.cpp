// The output commands through the real dialog: the size limit of copies, printing at 300 dpi onto
// the chosen sheet (into a PDF file), the answers of the print dialog, and the names pictures are
// saved under.
#include "snapshot_fixture.h"

#include "output_picture.h"
#include "print_placement.h"
#include "snapshot_strings.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>

#include <chrono>
#include <optional>

namespace snapshot_test {
namespace {

using namespace snapshot;

// Each test goes through RunCommand; the fields hold what the completion step and the hooks saw,
// for the test's checks afterwards.
class OutputTest : public SnapshotUiTest {
protected:
    // Opens the dialog on a panorama, gives the picture this size and resolution, chooses the
    // command and closes the completion dialog when it comes. The export's answer.
    int RunCommand(int linkId, int widthUm, int heightUm, int resolution, bool expectCompletion = true,
                   std::function<void(SnapshotDialog&)> before = {}) {
        ModalScript script;
        script.Then(OnDialog([=](SnapshotDialog& dialog) {
            // The test's own choices come first, so the size and resolution written below replace
            // anything they changed in those three fields.
            if (before) before(dialog);
            {
                TimedLock lock(dialog.Job().mutex, std::chrono::milliseconds(1000));
                dialog.Job().layout.pictureWidth = widthUm;
                dialog.Job().layout.pictureHeight = heightUm;
                dialog.Job().layout.resolution = resolution;
            }
            // The lock's scope ends before the click, so the command starts with the job's mutex
            // free.
            ClickControl(&dialog, linkId);
        }));
        if (expectCompletion) {
            // The completion dialog is recognised by its SnapshotDialog parent; any other modal
            // returns false and stays for a later poll.
            script.Then([this](QWidget* modal) {
                // The settings as the command left them, seen from the completion dialog.
                if (auto* dialog = qobject_cast<SnapshotDialog*>(modal->parentWidget())) {
                    TimedLock lock(dialog->Job().mutex, std::chrono::milliseconds(1000));
                    resolutionAfter_ = dialog->Job().layout.resolution;
                    return AnswerCompletion(kCloseDialogButtonId, &completionText_)(modal);
                }
                return false;
            });
        } else {
            // The dialog is still open: close it.
            script.Then(OnDialog([this](SnapshotDialog& dialog) {
                {
                    TimedLock lock(dialog.Job().mutex, std::chrono::milliseconds(1000));
                    resolutionAfter_ = dialog.Job().layout.resolution;
                }
                ClickControl(&dialog, kCancelAllLinkId);
            }));
        }
        // Only the lens image is filled in; the other members of the source keep their defaults.
        SnapshotSource source;
        source.lensImage = lens_.get();
        const int answer = Run(source);
        EXPECT_TRUE(script.Finished());
        // Stop messages count as failures only when completion is expected; the refusal tests
        // check their stop messages themselves.
        if (expectCompletion) {
            for (const ShownMessage& message : messages_)
                if (message.icon == MessageIcon::kStop) ADD_FAILURE() << "said: " << message.text.toStdString();
        }
        return answer;
    }

    // Gives an empty array when no PDF was written, for example after a refused print.
    QByteArray Pdf() const {
        QFile file(pdfPath_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // 400 x 300 with the file name photo.jpg, from which the default save name and the print job's
    // name are derived.
    Ref<LensImage> lens_ = MakeLensPhotograph(400, 300, "/photos/photo.jpg");
    QString completionText_;
    // Read while the dialog is still open, after the command has run.
    int resolutionAfter_ = 0;
};

TEST_F(OutputTest, CopiesAboveTenMillionPixelsAreReducedAndSaid) {
    struct Case {
        const char* name;
        int widthUm, heightUm;
        int width, height;
        int reducedMessages;
    };
    // 30 x 20 cm at 300 dpi is 3543 x 2362 (30 / 2.54 * 300 = 3543.3), about 8.37 million pixels,
    // so it is kept as it is. A3 would be 3508 x 4961, about 17.4 million, and 2659 x 3760 (about
    // 9.998 million) is that shrunk by the same factor on both sides.
    const Case cases[] = {
        {"30 x 20 cm at 300 dpi", 300000, 200000, 3543, 2362, 0},
        {"29.7 x 42 cm at 300 dpi", 297000, 420000, 2659, 3760, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so the counts and the clipboard image belong to this case alone.
        messages_.clear();
        QApplication::clipboard()->clear();
        EXPECT_EQ(RunCommand(kCopyLinkId, c.widthUm, c.heightUm, 300), kEndCopied);
        EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(c.width, c.height));
        EXPECT_EQ(CountShown(snapshot_string::kPictureReduced), c.reducedMessages);
        EXPECT_EQ(completionText_, SnapshotText(snapshot_string::kCopied));
        // The size notice is informational, so every message shown must carry that icon.
        for (const ShownMessage& message : messages_) EXPECT_EQ(message.icon, MessageIcon::kInformation);
    }
}

TEST_F(OutputTest, PrintingUsesThreeHundredDpiUnreducedAndKeepsTheResolution) {
    // The layout asks for 72 dpi, yet printing renders at 300 dpi: 297 mm is 3508 pixels and 420
    // mm is 4961, above ten million with no reduction.
    EXPECT_EQ(RunCommand(kPrintLinkId, 297000, 420000, 72), kEndPrinted);
    EXPECT_EQ(CountShown(snapshot_string::kPictureReduced), 0);
    EXPECT_EQ(resolutionAfter_, 72);
    EXPECT_EQ(completionText_, SnapshotText(snapshot_string::kPrinted));
    const QByteArray pdf = Pdf();
    ASSERT_FALSE(pdf.isEmpty());
    // The picture goes into the document at the size it was made: 3508 x 4961 pixels.
    EXPECT_TRUE(pdf.contains("/Width 3508")) << "no picture 3508 wide";
    EXPECT_TRUE(pdf.contains("/Height 4961")) << "no picture 4961 high";
    ASSERT_EQ(printDocNames_.size(), 1u);
    // The job name is the source's file name followed by a fixed suffix.
    EXPECT_EQ(printDocNames_[0], QString::fromUtf8("photo.jpg - パノラマ印刷"));
}

// The sheet of a printed page in points, from the PDF's first media box.
QSizeF MediaBox(const QByteArray& pdf) {
    // Captures the four numbers of [x0 y0 x1 y1]; width is x1 - x0 and height is y1 - y0, e.g. [0
    // 0 595.3 841.9] gives A4 portrait.
    const QRegularExpression box(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot break the
    // search.
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
    // An empty size (0 x 0) makes the tolerance checks fail instead of crashing.
    if (!match.hasMatch()) return {};
    return QSizeF(match.captured(3).toDouble() - match.captured(1).toDouble(),
                  match.captured(4).toDouble() - match.captured(2).toDouble());
}

TEST_F(OutputTest, ThePrintedPageIsTheChosenSheetInItsOrientation) {
    struct Case {
        const char* name;
        int paperIndex;
        bool portrait;
        double widthPt, heightPt;
    };
    // paperIndex is the paper combo's index; sizes are in points of 1/72 inch, e.g. 210 mm / 25.4
    // * 72 = 595.3.
    const Case cases[] = {
        {"A4 portrait", 2, true, 595.3, 841.9},
        {"A4 landscape", 2, false, 841.9, 595.3},
        {"B5 portrait", 3, true, 515.9, 728.5},
        {"postcard landscape", 7, false, 419.5, 283.5},
        {"letter portrait", 8, true, 612.0, 792.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so a file from the previous case cannot pass for this one.
        QFile::remove(pdfPath_);
        const auto choosePaper = [&c](SnapshotDialog& dialog) {
            auto* paper = dialog.findChild<QComboBox*>(QString::number(kPaperComboId));
            ASSERT_NE(paper, nullptr);
            paper->setCurrentIndex(c.paperIndex);
            // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so
            // it is emitted here for the dialog to react to.
            emit paper->activated(c.paperIndex);
            ClickControl(&dialog, c.portrait ? kPortraitRadioId : kLandscapeRadioId);
        };
        // A small picture at 96 dpi, so only the sheet differs between cases.
        EXPECT_EQ(RunCommand(kPrintLinkId, 50000, 40000, 96, true, choosePaper), kEndPrinted);
        const QSizeF sheet = MediaBox(Pdf());
        EXPECT_NEAR(sheet.width(), c.widthPt, 1.0);
        EXPECT_NEAR(sheet.height(), c.heightPt, 1.0);
    }
}

// Where the PDF's page draws its picture, in the printer's device pixels (Qt's PDF pages keep a
// device-pixel transform and then place the image with "sx 0 0 sy x y cm" and its own size).
std::optional<QRect> DrawnPictureRect(const QByteArray& pdf) {
    // Non-greedy and dot-matches-all, so each stream's body is captured on its own.
    const QRegularExpression streams(R"(stream\r?\n(.*?)endstream)", QRegularExpression::DotMatchesEverythingOption);
    // The first cm gives the scale and the offset, the second the image's own pixel size with a
    // flipped height, and Do draws the image.
    const QRegularExpression placed(
        R"(([-\d.]+) 0 0 ([-\d.]+) ([-\d.]+) ([-\d.]+) cm\s+(\d+) 0 0 -(\d+) 0 \d+ cm\s*/Im\w+\s+Do)");
    // Because of the one-to-one Latin-1 mapping, capture offsets in this string are byte offsets
    // into pdf, which mid relies on.
    const QString latin = QString::fromLatin1(pdf);
    for (auto it = streams.globalMatch(latin); it.hasNext();) {
        const QRegularExpressionMatch stream = it.next();
        const QByteArray raw = pdf.mid(stream.capturedStart(1), stream.capturedLength(1));
        // Compressed streams say so in the dictionary just before them. qUncompress wants the size
        // first; it grows its buffer beyond that hint as needed.
        const bool deflated = pdf.lastIndexOf("/FlateDecode", stream.capturedStart(0)) > pdf.lastIndexOf("obj", stream.capturedStart(0));
        const QByteArray content = deflated ? qUncompress(QByteArray("\x00\x01\x00\x00", 4) + raw) : raw;
        const QRegularExpressionMatch m = placed.match(QString::fromLatin1(content));
        // Streams that place no image are skipped; the first stream that does decides the result.
        if (!m.hasMatch()) continue;
        const double sx = m.captured(1).toDouble(), sy = m.captured(2).toDouble();
        // The position is the offset; each size is the scale times the image's pixel count.
        return QRect(qRound(m.captured(3).toDouble()), qRound(m.captured(4).toDouble()),
                     qRound(sx * m.captured(5).toDouble()), qRound(sy * m.captured(6).toDouble()));
    }
    return std::nullopt;
}

TEST_F(OutputTest, ThePictureLandsAtItsPlaceOnTheSheet) {
    // A copy of the layout taken inside the dialog, so PrintPlacement can be given the same
    // settings the print used.
    LayoutSettings printed;
    const auto place = [&printed](SnapshotDialog& dialog) {
        auto* paper = dialog.findChild<QComboBox*>(QString::number(kPaperComboId));
        ASSERT_NE(paper, nullptr);
        paper->setCurrentIndex(2);
        emit paper->activated(2);
        ClickControl(&dialog, kPortraitRadioId);
        TimedLock lock(dialog.Job().mutex, std::chrono::milliseconds(1000));
        dialog.Job().layout.pictureX = 20000;
        dialog.Job().layout.pictureY = 30000;
        // Copied before RunCommand writes the size, hence the two patches below.
        printed = dialog.Job().layout;
    };
    EXPECT_EQ(RunCommand(kPrintLinkId, 50000, 40000, 96, true, place), kEndPrinted);
    printed.pictureWidth = 50000;
    printed.pictureHeight = 40000;
    const std::optional<QRect> drawn = DrawnPictureRect(Pdf());
    ASSERT_TRUE(drawn.has_value());
    // Qt's PDF printer works at 1200 dots per inch; the picture is made at 300.
    const DeviceRect expected = PrintPlacement(printed, OutputPixels(300, 50000), OutputPixels(300, 40000), 1200, 1200, 0, 0);
    EXPECT_EQ(*drawn, QRect(expected.x, expected.y, expected.width, expected.height));
    // 2 cm from the left edge is 945 dots at 1200 dpi, give or take the rounding.
    EXPECT_NEAR(drawn->x(), 945, 1);
    // 30 mm at 1200 dpi is 30 / 25.4 * 1200 = 1417.3 dots.
    EXPECT_NEAR(drawn->y(), 1417, 1);
}

TEST_F(OutputTest, ThePrintDialogsRefusalsAreToldOrQuiet) {
    struct Case {
        const char* name;
        PrintAnswer answer;
        int message;  // 0: nothing said
    };
    const Case cases[] = {
        {"cancelled", PrintAnswer::kCancelled, 0},
        {"no printer at all", PrintAnswer::kNoDefaultPrinter, snapshot_string::kNoDefaultPrinter},
        {"printer not found", PrintAnswer::kPrinterNotFound, snapshot_string::kPrinterNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        QFile::remove(pdfPath_);
        // Read by the askPrinter hook that SetUp installs.
        printAnswer_ = c.answer;
        // No completion: the dialog stays open and is then cancelled.
        EXPECT_EQ(RunCommand(kPrintLinkId, 50000, 40000, 96, false), kEndCancelledAll);
        // No file, because the refusal comes before anything is printed.
        EXPECT_FALSE(QFile::exists(pdfPath_));
        if (c.message == 0) {
            EXPECT_TRUE(messages_.empty());
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0].text, SnapshotText(c.message));
            EXPECT_EQ(messages_[0].icon, MessageIcon::kStop);
        }
    }
}

TEST_F(OutputTest, SavedNamesFollowTheChosenType) {
    struct Case {
        const char* typed;
        int filter;
        const char* written;
        QByteArray magic;
    };
    // filter 1 is the bitmap type and 2 is JPEG. A name whose extension fits the chosen type, in
    // any case, is kept; otherwise the type's extension is added. JPEG files start with FF D8 and
    // bitmaps with "BM".
    const Case cases[] = {
        {"a.JPEG", 2, "a.JPEG", QByteArray("\xFF\xD8", 2)},
        {"b.png", 2, "b.png.jpg", QByteArray("\xFF\xD8", 2)},
        {"c.jpg", 2, "c.jpg", QByteArray("\xFF\xD8", 2)},
        {"d", 1, "d.bmp", QByteArray("BM")},
        {"e.jpg", 1, "e.jpg.bmp", QByteArray("BM")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Returned by the askSaveName hook as the user's answer.
        saveAnswer_ = SaveAnswer{folder_.filePath(c.typed), c.filter};
        EXPECT_EQ(RunCommand(kSaveLinkId, 50000, 40000, 96), kEndSaved);
        EXPECT_EQ(completionText_, SnapshotText(snapshot_string::kSaved));
        QFile file(folder_.filePath(c.written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(2) == c.magic);
    }
    ASSERT_FALSE(saveQuestions_.empty());
    const SaveQuestion& question = saveQuestions_.front();
    // The default name is the source file's stem followed by a fixed suffix.
    EXPECT_EQ(question.defaultName, QString::fromUtf8("photoのスナップ"));
    EXPECT_EQ(question.defaultExtension, "bmp");
    ASSERT_EQ(question.filters.size(), 2);
    EXPECT_EQ(question.filters[0].patterns, "*.bmp");
    EXPECT_EQ(question.filters[1].patterns, "*.jpg;*.jpeg");
}

TEST_F(OutputTest, SavingIntoAMissingFolderIsToldAndLeavesTheDialogOpen) {
    // The folder does not exist, so writing fails, a stop message is shown and the dialog stays
    // open.
    saveAnswer_ = SaveAnswer{folder_.filePath("missing/x.bmp"), 1};
    EXPECT_EQ(RunCommand(kSaveLinkId, 50000, 40000, 96, false), kEndCancelledAll);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, SnapshotText(snapshot_string::kSaveFailed));
    EXPECT_EQ(messages_[0].icon, MessageIcon::kStop);
}

TEST_F(OutputTest, ACancelledSaveSaysNothing) {
    // An empty path makes the hook return false, as if the user had cancelled the save dialog.
    saveAnswer_ = SaveAnswer{};
    EXPECT_EQ(RunCommand(kSaveLinkId, 50000, 40000, 96, false), kEndCancelledAll);
    EXPECT_TRUE(messages_.empty());
    // One question was asked and nothing was written, so nothing is shown.
    EXPECT_EQ(saveQuestions_.size(), 1u);
}

TEST(SaveFilters, TheTableSplitsIntoWholePairs) {
    // The table alternates labels and patterns separated by '|'.
    const QList<SaveFilter> filters = ParseSaveFilters(SnapshotText(snapshot_string::kSaveFilter));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0].label, QString::fromUtf8("ビットマップ (*.bmp)"));
    EXPECT_EQ(filters[1].label, QString::fromUtf8("JPEG形式 (*.jpg;*.jpeg)"));
    // A label without its patterns is not offered.
    EXPECT_EQ(ParseSaveFilters("A|*.a|B|").size(), 1);
    EXPECT_TRUE(ParseSaveFilters("").isEmpty());
}

}  // namespace
}  // namespace snapshot_test
