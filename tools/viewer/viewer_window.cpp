#include "viewer_window.h"

#include "dropped_files.h"
#include "panorama_file.h"
#include "window_message.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <memory>

// The player's parent: keeps the player filling it and hears what the player tells it.
class ViewerWindow::PlayerHost final : public QWidget {
public:
    explicit PlayerHost(ViewerWindow& owner) : owner_(owner) {}
    void Attach(Player::CPlayer* player) { player_ = player; }
    // Frames in which the direction changed, counted from the posted notices (the frame notice is sent
    // and would hold the worker up while this thread paints).
    int framesMoved = 0;

protected:
    void resizeEvent(QResizeEvent* event) override {
        if (player_) player_->Move(0, 0, event->size().width(), event->size().height());
    }
    bool event(QEvent* event) override {
        const WindowMessage* message = MessageOf(event);
        if (message == nullptr) return QWidget::event(event);
        event->accept();
        if (message->id == Player::kNotifyFilesDropped) {
            const DroppedFiles* files = DroppedFilesFromHandle(message->wParam);
            if (files != nullptr && !files->paths.isEmpty()) {
                // Opened after the drop has finished: a message box must not run inside it.
                const QString path = files->paths.front();
                QMetaObject::invokeMethod(this, [this, path] { owner_.OpenFile(path); }, Qt::QueuedConnection);
            }
        } else if (message->id == Player::kNotifyDirectionChanged) {
            ++framesMoved;
        }
        return true;
    }

private:
    ViewerWindow& owner_;
    Player::CPlayer* player_ = nullptr;
};

ViewerWindow::ViewerWindow() {
    setWindowTitle("Ombrina Viewer");
    host_ = new PlayerHost(*this);
    setCentralWidget(host_);
    statusBar();
    player_ = Player::CreatePlayer(host_, 0, 0, 0, 0);
    if (player_ != nullptr) {
        host_->Attach(player_);
        player_->SetActive(true);
        player_->AcceptFiles(true);
    }

    QMenu* file = menuBar()->addMenu("&File");
    QAction* open = file->addAction("&Open…", this, [this] { ChooseFile(); });
    open->setShortcut(QKeySequence::Open);
    file->addSeparator();
    QAction* quit = file->addAction("&Quit", this, [this] { close(); });
    quit->setShortcut(QKeySequence::Quit);
}

ViewerWindow::~ViewerWindow() {
    // The player goes before the panorama it shows and the window it lives in.
    Player::DestroyPlayer(player_);
}

bool ViewerWindow::OpenFile(const QString& path) {
    if (player_ == nullptr) return false;
    OpenedPanorama opened = OpenPanoramaFile(path);
    if (!opened.panorama) {
        QMessageBox::critical(this, "Ombrina Viewer", opened.error);
        return false;
    }
    panorama_ = opened.panorama;
    player_->SetPanorama(panorama_.get(), 1);
    // What was assumed about a picture stays in view while it is shown.
    statusBar()->showMessage(opened.note);
    setWindowTitle(QString("%1 — Ombrina Viewer").arg(QFileInfo(path).fileName()));
    return true;
}

void ViewerWindow::ResizePlayer(int width, int height) {
    // The menu, the status line and the frame are the window's; the rest is the player's.
    const QSize around = size() - centralWidget()->size();
    resize(width + std::max(around.width(), 0), height + std::max(around.height(), 0));
}

void ViewerWindow::ChooseFile() {
    const QString path = QFileDialog::getOpenFileName(this, "Open a panorama", QString(),
                                                      "パノラマ画像 (*.jpg *.jpeg *.png *.bmp);;すべてのファイル (*)");
    if (!path.isEmpty()) OpenFile(path);
}

void ViewerWindow::ReportFrameRate() {
    if (player_ == nullptr) return;
    auto* timer = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    connect(timer, &QTimer::timeout, this, [this, clock] {
        const double seconds = clock->restart() / 1000.0;
        std::fprintf(stderr, "frames per second while moving: %.1f\n", host_->framesMoved / seconds);
        host_->framesMoved = 0;
    });
    timer->start(1000);
}
