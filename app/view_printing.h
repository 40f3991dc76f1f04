// Printing what the view shows: one page with the current screen picture, scaled to fit the
// printable area with its aspect kept and centred in it. The print and preview dialogs are passed
// in, so that a caller without a printer (or a test) can print to a file.
#pragma once

#include <QImage>
#include <QRect>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace oskerra {

// The largest rectangle of the picture's aspect inside `area`, centred; empty for an empty picture.
QRect FitPictureInto(QSize picture, const QRect& area);

// Draws `picture` fitted into `area` of the painter's device. Nothing for a null picture.
void PaintPictureOnPage(QPainter& painter, const QImage& picture, const QRect& area);

// Prints `picture` on one page of `printer` (fitted to its printable area). False when the printer
// cannot be painted on.
bool PrintPicture(QPrinter& printer, const QImage& picture);

struct PrintDialogs {
    // Lets the user set up `printer`; true to print.
    std::function<bool(QPrinter& printer, QWidget* parent)> print;
    // Shows pages that `paint` draws on the printer it is given, until the user closes the preview.
    std::function<void(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint)> preview;
};

// Qt's print dialog and print preview dialog.
PrintDialogs StandardPrintDialogs();

// The print command: the dialog, then the page. False when cancelled or not printed.
bool RunPrintCommand(const PrintDialogs& dialogs, QWidget* parent, const QImage& picture);
// The print preview command.
void RunPrintPreviewCommand(const PrintDialogs& dialogs, QWidget* parent, const QImage& picture);

}  // namespace oskerra
