// The two questions the output commands ask the user: where to save, and on which printer. They are
// handed to the dialog as functions so that a caller without a user (a test) can answer them; the
// library's entry points use the real dialogs.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace snapshot {

// The save dialog's filter list as string 601 writes it ("label|patterns|label|patterns|").
struct SaveFilter {
    QString label;     // "JPEG形式 (*.jpg;*.jpeg)"
    QString patterns;  // "*.jpg;*.jpeg"
};
QList<SaveFilter> ParseSaveFilters(const QString& table);

struct SaveQuestion {
    QList<SaveFilter> filters;
    QString defaultName;       // without folder or extension
    QString defaultExtension;  // without the dot
};
struct SaveAnswer {
    QString path;
    int filterIndex = 1;  // 1-based, into SaveQuestion::filters
};

enum class PrintAnswer {
    kAccepted,
    kCancelled,
    kNoDefaultPrinter,  // the system has no printer to offer
    kPrinterNotFound,   // the chosen printer cannot be used
};

struct OutputDialogs {
    // False when the user cancelled.
    std::function<bool(QWidget* parent, const SaveQuestion& question, SaveAnswer& answer)> askSaveName;
    // Shows the print dialog for `printer`, whose paper and orientation are already set.
    std::function<PrintAnswer(QWidget* parent, QPrinter& printer)> askPrinter;
};

// Qt's file dialog (overwrite prompt on, first filter chosen) and print dialog.
OutputDialogs RealOutputDialogs();

}  // namespace snapshot
