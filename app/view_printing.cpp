/*
 * Prints one picture, fitted and centred on a single page, through print and preview dialogs that
 * are passed in as functions. RunPrintCommand and RunPrintPreviewCommand each make a
 * high-resolution printer and hand it to the dialog. They then call PrintPicture, which opens a
 * painter and draws into the rectangle FitPictureInto gives.
 */
#include "view_printing.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace oskerra {

QRect FitPictureInto(QSize picture, const QRect& area) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    const QSize fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    // A 400 × 300 picture in a 1000 × 1000 area scales to 1000 × 750 and sits at y = 125; odd
    // leftovers round down.
    return QRect(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

void PaintPictureOnPage(QPainter& painter, const QImage& picture, const QRect& area) {
    const QRect target = FitPictureInto(picture.size(), area);
    if (target.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, picture);
}

bool PrintPicture(QPrinter& printer, const QImage& picture) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The painter's origin is the printable area's corner on a printer that is not full-page.
    PaintPictureOnPage(painter, picture, QRect(0, 0, printer.width(), printer.height()));
    return painter.end();
}

PrintDialogs StandardPrintDialogs() {
    PrintDialogs dialogs;
    dialogs.print = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    dialogs.preview = [](QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) {
        QPrintPreviewDialog dialog(&printer, parent);
        // The dialog calls paint whenever it needs its pages drawn; exec() returns only when the
        // dialog closes.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
        dialog.exec();
    };
    return dialogs;
}

bool RunPrintCommand(const PrintDialogs& dialogs, QWidget* parent, const QImage& picture) {
    QPrinter printer(QPrinter::HighResolution);
    // A missing print function counts as cancelled, and no painter is opened.
    if (!dialogs.print || !dialogs.print(printer, parent)) return false;
    return PrintPicture(printer, picture);
}

void RunPrintPreviewCommand(const PrintDialogs& dialogs, QWidget* parent, const QImage& picture) {
    if (!dialogs.preview) return;
    QPrinter printer(QPrinter::HighResolution);
    // The lambda refers to picture, so the preview must finish before this call returns, as the
    // standard one does.
    dialogs.preview(printer, parent, [&picture](QPrinter* page) {
        if (page) PrintPicture(*page, picture);
    });
}

}  // namespace oskerra
