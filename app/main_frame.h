// The main window: the menus, an empty dockable tool bar, the panorama control bar, the status bar
// with its lock-key panes, and a white client area where the view will draw.
#pragma once

#include "panorama_control_bar.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QLabel;

namespace oskerra {

// Dropped files are taken when their name ends, from the last ".", in .jpg, .jpeg, .jpe or .bmp,
// in any case.
bool IsOpenableDrop(const QString& path);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    inline static const QString kTitle = QStringLiteral("Ombrina２");

    CMainFrame(std::unique_ptr<LensFileOpener> opener, QWidget* parent = nullptr);

    CPanoramaControlBar* ControlBar() const { return controlBar_; }
    QWidget* ClientArea() const { return clientArea_; }
    // The status bar's indicator panes in order: KANA, CAPS, NUM, SCRL.
    QList<QLabel*> IndicatorPanes() const { return indicators_; }

    // Opens each openable path in order through the control bar's open road; others are skipped.
    void OpenDroppedFiles(const QStringList& paths);

signals:
    // A menu command for the application (exit, About, update check).
    void menuCommand(int commandId);

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CPanoramaControlBar* controlBar_ = nullptr;
    QWidget* clientArea_ = nullptr;
    QList<QLabel*> indicators_;
};

}  // namespace oskerra
