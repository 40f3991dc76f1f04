// Saving and copying what the view shows, at the resolution chosen in the resolution dialog: the
// control bar's buttons 1016 (save), 1017 (copy), 1018 (resolution) and the menu's resolution
// command 32786.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Bitmap24;
class COskerraDoc;
class QFileDialog;
class QWidget;

namespace oskerra {

namespace picture_command {
inline constexpr int kSave = 1016;
inline constexpr int kCopy = 1017;
inline constexpr int kResolution = 1018;
}  // namespace picture_command

// Asks where a picture goes; an empty answer means the user cancelled. Tests hand in their own.
using PictureFileDialog = std::function<QString(QWidget* parent)>;
// The real dialog, set up by PreparePictureFileDialog.
QString RunPictureFileDialog(QWidget* parent);
// The save dialog's texts and behaviour: JPEG and BMP filters, the title, the suggested name
// "デフォルト", the extension "jpg" for a name given without one, and no question before an
// existing file is replaced.
void PreparePictureFileDialog(QFileDialog& dialog);
// The string table's filter list ("text|patterns|text|patterns||") as Qt name filters.
QStringList NameFiltersFromTable(const QString& table);

// The picture the right way up in red-green-blue bytes; null for an empty picture.
QImage OutputImage(const Bitmap24& picture);

class PictureOutputCommands : public QObject {
    Q_OBJECT
public:
    // `window` is the parent of the dialogs and message boxes.
    PictureOutputCommands(COskerraDoc& document, QWidget* window);

    // Runs one of the four commands; false for any other id.
    bool OnCommand(int commandId);
    void SetFileDialog(PictureFileDialog dialog) { fileDialog_ = std::move(dialog); }
    // What keeps the view's motion off the document while the output picture is made from it (the
    // motion thread moves the view's direction, which the output reads); none: nothing to hold.
    using DocumentHold = std::function<std::shared_ptr<void>()>;
    void SetDocumentHold(DocumentHold hold) { hold_ = std::move(hold); }

    // Asks for a path and saves there; messages 61454 and 61455 report failures. False when
    // cancelled, failed or there was nothing to save.
    bool Save();
    bool SaveTo(const QString& path);
    // Puts the output picture on the clipboard in place of whatever was there, and says so
    // (message 101); a failed copy says nothing. Under X11 the picture is offered as an image that
    // other programs (GIMP, LibreOffice) paste.
    bool Copy();
    // Runs the resolution dialog.
    void ChooseResolution();

private:
    COskerraDoc& document_;
    QWidget* window_;
    PictureFileDialog fileDialog_ = &RunPictureFileDialog;
    DocumentHold hold_;
};

}  // namespace oskerra
