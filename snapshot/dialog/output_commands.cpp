/*
 * Carries out copy, save and print for the dialog. Each command first reads what it needs from the
 * layout under the job's mutex, then makes the output picture in `MakePicture`, which locks the
 * mutex again. Copy and save pass the picture through the copied-size limit before it reaches the
 * clipboard or the save-name dialog and the file writer. Print renders at `kPrintResolution` and
 * draws the picture with QPainter where `PrintPlacement` puts it. Every failure shows a stop
 * message chosen by its string id and returns false.
 */
#include "output_commands.h"

#include "dib_image.h"
#include "paper_table.h"
#include "output_picture.h"
#include "print_placement.h"
#include "save_name.h"
#include "snapshot_strings.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <chrono>
#include <cmath>

namespace snapshot {

namespace {
constexpr std::chrono::milliseconds kJobWait{1000};
}  // namespace

QPageSize PageSizeForPaper(int paperIndex) {
    const PaperRecord& paper = kPaperTable[SanitisedPaperIndex(paperIndex)];
    const QSizeF millimetres(paper.widthUm / 1000.0, paper.heightUm / 1000.0);
    // Qt's standard sheet for the table's printer paper code.
    const QPageSize known(QPageSize::id(paper.paperCode));
    // Qt's sheet for the code must be the one the table means (within a millimetre); otherwise the
    // table's own size is printed on.
    if (known.isValid()) {
        const QSizeF size = known.size(QPageSize::Millimeter);
        // For example, a table sheet of 210000 × 297000 µm is 210 × 297 mm, and it takes Qt's
        // sheet only if that sheet is within 1 mm on both sides.
        if (std::abs(size.width() - millimetres.width()) < 1.0 && std::abs(size.height() - millimetres.height()) < 1.0)
            return known;
    }
    // ExactMatch keeps a custom size from being snapped to a nearby standard sheet.
    return QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

OutputCommands::OutputCommands(QWidget* window, SnapshotJob& job, const OutputDialogs& dialogs)
    : window_(window), job_(job), dialogs_(dialogs) {}

void OutputCommands::Fail(int stringId) { ShowMessage(window_, SnapshotText(stringId), MessageIcon::kStop); }

Ref<Bitmap24> OutputCommands::MakePicture(int resolution) {
    TimedLock lock(job_.mutex, kJobWait);
    return MakeOutputPicture(job_, resolution);
}

Ref<Bitmap24> OutputCommands::LimitedPicture(const Bitmap24& picture) {
    const LimitedSize size = LimitCopiedSize(picture.Width(), picture.Height());
    // The size is worked out first only to tell the user before reducing; the flag
    // LimitCopiedPicture reports is then ignored.
    if (size.reduced) ShowMessage(window_, SnapshotText(snapshot_string::kPictureReduced), MessageIcon::kInformation);
    bool reduced = false;
    return LimitCopiedPicture(picture, reduced);
}

bool OutputCommands::Copy() {
    int resolution = 0;
    {
        TimedLock lock(job_.mutex, kJobWait);
        resolution = job_.layout.resolution;
    }
    // The mutex was released after reading the resolution; `MakePicture` takes it again.
    const Ref<Bitmap24> picture = MakePicture(resolution);
    if (!picture) {
        Fail(snapshot_string::kCopyPictureFailed);
        return false;
    }
    const Ref<Bitmap24> limited = LimitedPicture(*picture);
    if (!limited) {
        Fail(snapshot_string::kCopyMemory);
        return false;
    }
    QImage image;
    CopyTopDownRgb32(*limited, image);
    QClipboard* clipboard = QApplication::clipboard();
    // A conversion that gave no image, or no clipboard, fails with the clipboard message.
    if (image.isNull() || clipboard == nullptr) {
        Fail(snapshot_string::kClipboardFailed);
        return false;
    }
    clipboard->setImage(image);
    return true;
}

bool OutputCommands::Save() {
    int resolution = 0;
    {
        TimedLock lock(job_.mutex, kJobWait);
        resolution = job_.layout.resolution;
    }
    const Ref<Bitmap24> picture = MakePicture(resolution);
    if (!picture) {
        Fail(snapshot_string::kSavePictureFailed);
        return false;
    }
    const Ref<Bitmap24> limited = LimitedPicture(*picture);
    if (!limited) {
        Fail(snapshot_string::kSaveMemory);
        return false;
    }
    SaveQuestion question;
    question.filters = ParseSaveFilters(SnapshotText(snapshot_string::kSaveFilter));
    // The suggested name comes from the source's file name, with "bmp" as the fallback extension.
    question.defaultName = DefaultSaveName(job_.sourceName);
    question.defaultExtension = "bmp";
    SaveAnswer answer;
    // A missing callback, a cancelled dialog or an empty path end silently, without a failure
    // message.
    if (!dialogs_.askSaveName || !dialogs_.askSaveName(window_, question, answer) || answer.path.isEmpty())
        return false;
    // The filter index is 1-based, as `AskSaveNameWithQt` answers it; the extension of the chosen
    // type is applied to the path.
    const std::string path = SaveNameWithExtension(answer.path.toStdString(), answer.filterIndex);
    // Any nonzero result from the writer counts as a failed save.
    if (SaveSnapshotPicture(*limited, path) != 0) {
        Fail(snapshot_string::kSaveFailed);
        return false;
    }
    return true;
}

bool OutputCommands::Print() {
    LayoutSettings layout;
    {
        TimedLock lock(job_.mutex, kJobWait);
        // The whole layout is copied once, so the sheet, orientation and placement used below stay
        // consistent while the printer dialog is open.
        layout = job_.layout;
    }
    // Printed at 300 dpi whatever the resolution copies and saves use; the setting stays as it is.
    const Ref<Bitmap24> picture = MakePicture(kPrintResolution);
    if (!picture) {
        Fail(snapshot_string::kPrintPictureFailed);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(PageSizeForPaper(layout.paperIndex));
    // An orientation code of 1 means portrait; every other code prints landscape.
    printer.setPageOrientation(PrintOrientationCode(layout) == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Positions are measured from the sheet's corner, not from the printable area's.
    printer.setFullPage(true);
    printer.setDocName(PrintDocumentName(job_.sourceName));

    // Without a printer callback, printing counts as cancelled.
    const PrintAnswer answer = dialogs_.askPrinter ? dialogs_.askPrinter(window_, printer) : PrintAnswer::kCancelled;
    // Every PrintAnswer value has its own case; only kAccepted goes on to print.
    switch (answer) {
        case PrintAnswer::kCancelled:
            return false;
        case PrintAnswer::kNoDefaultPrinter:
            Fail(snapshot_string::kNoDefaultPrinter);
            return false;
        case PrintAnswer::kPrinterNotFound:
            Fail(snapshot_string::kPrinterNotFound);
            return false;
        case PrintAnswer::kAccepted:
            break;
    }
    if (!PrintPage(printer, *picture, layout)) {
        Fail(snapshot_string::kPrintFailed);
        return false;
    }
    return true;
}

// The picture is drawn into the rectangle `PrintPlacement` computes from the layout, the picture's
// size and the printer's logical dpi, with zero offsets because the printer uses the full page.
bool OutputCommands::PrintPage(QPrinter& printer, const Bitmap24& picture, const LayoutSettings& layout) {
    QImage image;
    CopyTopDownRgb32(picture, image);
    if (image.isNull()) return false;
    QPainter painter;
    // A painter that cannot start on the printer returns false, which `Print` reports as a failed
    // print.
    if (!painter.begin(&printer)) return false;
    const DeviceRect place = PrintPlacement(layout, picture.Width(), picture.Height(), printer.logicalDpiX(),
                                            printer.logicalDpiY(), 0, 0);
    painter.drawImage(QRect(place.x, place.y, place.width, place.height), image);
    return painter.end();
}

}  // namespace snapshot
