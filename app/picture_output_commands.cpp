/*
 * Saves the view's output picture to a file and copies it to the clipboard, and opens the
 * resolution dialog. The constructor loads the saved resolution into the document. Save asks for a
 * path through the replaceable dialog and passes it to SaveTo. SaveTo and Copy each take the
 * optional document hold only while they read the document, and let it go before any message box
 * opens. OutputImage turns the document's bottom-up, blue-green-red bitmap into an upright RGB888
 * QImage. The filter helpers turn the string table's filter list into Qt name filters.
 */
#include "picture_output_commands.h"

#include "document/document_messages.h"
#include "document/oskerra_doc.h"
#include "oskerra_settings.h"
#include "oskerra_strings.h"
#include "resolution_dialog.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>

namespace oskerra {

QStringList NameFiltersFromTable(const QString& table) {
    // Pairs of description and patterns; the list ends at the first empty description.
    const QStringList parts = table.split('|');
    QStringList filters;
    // For "JPEG|*.jpg;*.jpeg|BMP|*.bmp||" the split gives six parts and the loop yields "JPEG
    // (*.jpg *.jpeg)" and "BMP (*.bmp)". It stops at the empty fifth part, and the i + 1 bound
    // drops an unpaired trailing part.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters.append(parts[i] + " (" + patterns + ")");
    }
    return filters;
}

void PreparePictureFileDialog(QFileDialog& dialog) {
    const StringTable& strings = OskerraStrings();
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(strings.Text(oskerra_string::kPictureSaveTitle));
    dialog.setNameFilters(NameFiltersFromTable(strings.Text(oskerra_string::kPictureSaveFilter)));
    // The descriptions already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    dialog.selectFile(strings.Text(oskerra_string::kPictureSaveName));
}

QString RunPictureFileDialog(QWidget* parent) {
    QFileDialog dialog(parent);
    PreparePictureFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no file selected reads the same as a cancel.
    return chosen.isEmpty() ? QString() : chosen.front();
}

QImage OutputImage(const Bitmap24& picture) {
    const int width = picture.Width(), height = picture.Height();
    // An empty picture, or one without rows, gives a null image.
    if (width <= 0 || height <= 0 || picture.GetRows() == nullptr) return {};
    QImage image(width, height, QImage::Format_RGB888);
    // A failed allocation also gives a null image rather than writing into nothing.
    if (image.isNull()) return {};
    for (int y = 0; y < height; ++y) {
        // Memory row 0 is the bottom line.
        const std::uint8_t* source = picture.GetRows()[height - 1 - y];
        uchar* target = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The source bytes run blue, green, red, so the first and third bytes swap into the
            // RGB888 line.
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    return image;
}

PictureOutputCommands::PictureOutputCommands(COskerraDoc& document, QWidget* window)
    : QObject(window), document_(document), window_(window) {
    // The dialog and the output start from the saved resolution, or from 96 when none is stored or
    // the stored value is not a listed one.
    document_.SetResolutionIndex(OutputResolutionIndexOf(ReadResolution()));
}

bool PictureOutputCommands::OnCommand(int commandId) {
    switch (commandId) {
        case picture_command::kSave: Save(); return true;
        case picture_command::kCopy: Copy(); return true;
        case picture_command::kResolution:
        // The bar's 1018 and the menu's 32786 open the same dialog.
        case oskerra_command::kResolution: ChooseResolution(); return true;
        default: return false;
    }
}

bool PictureOutputCommands::Save() {
    const QString path = fileDialog_(window_);
    if (path.isEmpty()) return false;
    return SaveTo(path);
}

bool PictureOutputCommands::SaveTo(const QString& path) {
    int message = kMsgNone;
    {
        // The hold lasts to the end of this block, so it covers both the check and the save and is
        // released before a message box opens.
        const std::shared_ptr<void> held = hold_ ? hold_() : nullptr;
        if (!document_.HasOutputPicture()) return false;
        // The path is converted to the local file-name encoding for the byte-string save call.
        message = document_.SaveOutput(QFile::encodeName(path).toStdString());
    }
    // SaveOutput returns a string-table id, and kMsgNone means success.
    if (message == kMsgNone) return true;
    ShowMessage(window_, OskerraStrings().Text(message), MessageIcon::kStop);
    return false;
}

bool PictureOutputCommands::Copy() {
    QImage image;
    {
        const std::shared_ptr<void> held = hold_ ? hold_() : nullptr;
        if (Ref<Bitmap24> picture = document_.MakeOutputPicture()) image = OutputImage(*picture);
        // The output is released whether or not a picture was made, while the hold is still in
        // place.
        document_.ReleaseOutput();
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // With no image or no clipboard, the copy fails without a message.
    if (image.isNull() || clipboard == nullptr) return false;
    // Setting the image replaces every format the clipboard held.
    clipboard->setImage(image);
    ShowMessage(window_, OskerraStrings().Text(oskerra_string::kPictureCopied), MessageIcon::kInformation);
    return true;
}

void PictureOutputCommands::ChooseResolution() {
    CResolutionDlg dialog(document_, window_);
    // The result of exec is ignored; the dialog works on the document itself.
    dialog.exec();
}

}  // namespace oskerra
