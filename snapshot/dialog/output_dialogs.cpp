/*
 * Turns the save-type table into filters and supplies the Qt-backed implementations of the two
 * dialogs OutputDialogs bundles. The save dialog answers the chosen path and a 1-based filter
 * index. The print dialog tells cancellation, no printers at all and an invalid printer apart.
 */
#include "output_dialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace snapshot {

QList<SaveFilter> ParseSaveFilters(const QString& table) {
    QList<SaveFilter> filters;
    // For example, "Bitmap (*.bmp)|*.bmp|JPEG|*.jpg;*.jpeg" gives two filters; a pair with an
    // empty member is skipped.
    const QStringList parts = table.split('|');
    // Whole pairs only: a trailing label without its patterns is not offered.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() || parts[i + 1].isEmpty()) continue;
        filters.append(SaveFilter{parts[i], parts[i + 1]});
    }
    return filters;
}

namespace {

// Qt reads the patterns of a name filter from its last parentheses, separated by spaces.
QString QtNameFilter(const SaveFilter& filter) {
    QString label = filter.label;
    const qsizetype open = label.lastIndexOf('(');
    // "Bitmap (*.bmp)" loses its own parentheses and becomes "Bitmap (*.bmp)" again; a label
    // beginning with "(" is kept whole.
    if (open > 0 && label.endsWith(')')) label = label.left(open).trimmed();
    QString patterns = filter.patterns;
    // "*.jpg;*.jpeg" becomes "*.jpg *.jpeg".
    patterns.replace(';', ' ');
    return QString("%1 (%2)").arg(label, patterns);
}

// The first pattern's extension: "*.jpg;*.jpeg" gives "jpg".
QString FirstExtension(const SaveFilter& filter) {
    const QString first = filter.patterns.section(';', 0, 0);
    const qsizetype dot = first.lastIndexOf('.');
    // A pattern without a dot gives an empty suffix.
    return dot >= 0 ? first.mid(dot + 1) : QString();
}

bool AskSaveNameWithQt(QWidget* parent, const SaveQuestion& question, SaveAnswer& answer) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList nameFilters;
    for (const SaveFilter& filter : question.filters) nameFilters.append(QtNameFilter(filter));
    dialog.setNameFilters(nameFilters);
    if (!nameFilters.isEmpty()) dialog.selectNameFilter(nameFilters.first());
    dialog.setDefaultSuffix(question.defaultExtension);
    // A name typed without an extension takes the chosen type's, not always the bitmap's.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        // `nameFilters` was built one to one from `question.filters`, so the same index names the
        // matching SaveFilter.
        const qsizetype index = nameFilters.indexOf(chosen);
        if (index >= 0) dialog.setDefaultSuffix(FirstExtension(question.filters[index]));
    });
    dialog.selectFile(question.defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    answer.path = dialog.selectedFiles().first();
    answer.filterIndex = static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())) + 1;
    // A selected filter not found in the list gives -1 + 1 = 0, which is raised to 1.
    if (answer.filterIndex <= 0) answer.filterIndex = 1;
    return true;
}

PrintAnswer AskPrinterWithQt(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // Only the whole document can be printed, so the range choices are hidden.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) return PrintAnswer::kCancelled;
    // The printer checks apply only to native output; PDF output skips them.
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        if (QPrinterInfo::availablePrinterNames().isEmpty()) return PrintAnswer::kNoDefaultPrinter;
        if (!printer.isValid()) return PrintAnswer::kPrinterNotFound;
    }
    return PrintAnswer::kAccepted;
}

}  // namespace

OutputDialogs RealOutputDialogs() { return OutputDialogs{AskSaveNameWithQt, AskPrinterWithQt}; }

}  // namespace snapshot
