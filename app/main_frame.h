// The main window: the menus, an empty dockable tool bar, the panorama control bar, the status bar
// with its lock-key panes, and the view (COskerraView) as the client area.
#pragma once

#include "document/oskerra_doc.h"
#include "document_file_dialog.h"
#include "oskerra_view.h"
#include "panorama_control_bar.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QLabel;

namespace oskerra {

// Dropped files are taken when their name ends, from the last ".", in .jpg, .jpeg, .jpe or .bmp,
// in any case.
bool IsOpenableDrop(const QString& path);

class PictureOutputCommands;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    inline static const QString kTitle = QStringLiteral("Ombrina２");

    CMainFrame(std::unique_ptr<LensFileOpener> opener, QWidget* parent = nullptr, ViewOptions viewOptions = {});
    // The view goes first: its motion thread works on the document.
    ~CMainFrame() override;

    CPanoramaControlBar* ControlBar() const { return controlBar_; }
    QWidget* ClientArea() const;
    // Saving and copying pictures, and their resolution (control bar 1016, 1017, 1018; menu 32786).
    PictureOutputCommands* PictureOutput() const { return pictureOutput_; }
    COskerraView* View() const { return view_; }
    COskerraDoc& Document() { return document_; }
    // The status bar's indicator panes in order: KANA, CAPS, NUM, SCRL.
    QList<QLabel*> IndicatorPanes() const { return indicators_; }

    // Takes what the lens-file dialog accepted into the document (a panorama for the lens kinds,
    // the photograph itself for kind 0) and shows it.
    void TakeAccepted(const Corvato::COpenLensFile& accepted);
    // After the document changed: the control bar's enabling and the picture follow it.
    void DocumentChanged();
    void UpdateControlBar();

    // The document file: opening refuses a file it cannot read (61451 shown) and keeps the open
    // document; saving keeps the old file when it fails. True on success.
    bool OpenDocument(const QString& path);
    bool SaveDocument(const QString& path);
    const QString& DocumentPath() const { return documentPath_; }
    // The File menu's document commands (open, save, save as); false for any other command.
    bool OnDocumentCommand(int commandId);
    void SetDocumentFileDialog(DocumentFileDialog dialog) { fileDialog_ = std::move(dialog); }

    // Opens each openable path in order through the control bar's open road; others are skipped.
    void OpenDroppedFiles(const QStringList& paths);

signals:
    // A menu command for the application (exit, About, update check).
    void menuCommand(int commandId);

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The wheel zooms the view wherever it is turned over the window: it is taken before any
    // widget of the window sees it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDocumentTitle();

    COskerraDoc document_;
    QString documentPath_;
    DocumentFileDialog fileDialog_ = &RunDocumentFileDialog;
    CPanoramaControlBar* controlBar_ = nullptr;
    PictureOutputCommands* pictureOutput_ = nullptr;
    COskerraView* view_ = nullptr;
    QList<QLabel*> indicators_;
};

}  // namespace oskerra
