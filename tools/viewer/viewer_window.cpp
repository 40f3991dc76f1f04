#include "viewer_window.h"

#include "dropped_files.h"
#include "panorama_file.h"
#include "save_view_dialog.h"
#include "window_message.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
const char kTitle[] = "Ombrina Viewer";
constexpr int kStripWidth = 96;  // the player's button strip on the right
}  // namespace

// The player's parent: keeps the player filling it, shows a hint while it is empty and hears what
// the player tells it.
class ViewerWindow::PlayerHost final : public QWidget {
public:
    explicit PlayerHost(ViewerWindow& owner) : owner_(owner) {
        hint_ = new QLabel("パノラマ画像を開いてください。\n\n"
                           "ファイル → 開く… (Ctrl+O) で選ぶか、\nここに画像ファイルをドロップします。",
                           this);
        hint_->setAlignment(Qt::AlignCenter);
        hint_->setStyleSheet("QLabel { color: white; background: rgba(0, 0, 0, 110); border-radius: 8px; "
                             "padding: 12px; font-size: 14pt; }");
        // Drops and clicks go through to the player below.
        hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void Attach(Player::CPlayer* player) {
        player_ = player;
        hint_->raise();
    }
    void ShowHint(bool show) { hint_->setVisible(show); }
    // Frames in which the direction changed, counted from the posted notices (the frame notice is sent
    // and would hold the worker up while this thread paints).
    int framesMoved = 0;

protected:
    void resizeEvent(QResizeEvent* event) override {
        const QSize size = event->size();
        if (player_) player_->Move(0, 0, size.width(), size.height());
        const QSize hint = hint_->sizeHint().boundedTo(QSize(size.width() - kStripWidth, size.height()));
        hint_->setGeometry((size.width() - kStripWidth - hint.width()) / 2, (size.height() - hint.height()) / 2,
                           hint.width(), hint.height());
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
    QLabel* hint_ = nullptr;
};

ViewerWindow::ViewerWindow() {
    setWindowTitle(kTitle);
    host_ = new PlayerHost(*this);
    host_->setMinimumSize(kMinimumPlayerWidth, kMinimumPlayerHeight);
    setCentralWidget(host_);
    statusBar();
    player_ = Player::CreatePlayer(host_, 0, 0, 0, 0);
    if (player_ != nullptr) {
        host_->Attach(player_);
        player_->SetActive(true);
        player_->AcceptFiles(true);
        // The keys turn and zoom only where the program hands them to the player.
        player_->GetWindow()->setFocusPolicy(Qt::StrongFocus);
        player_->GetWindow()->setFocus();
    }
    actions_ = BuildViewerMenus(*this);
}

ViewerWindow::~ViewerWindow() {
    // The player goes before the panorama it shows and the window it lives in.
    Player::DestroyPlayer(player_);
}

void ViewerWindow::Complain(const QString& text) { QMessageBox::critical(this, kTitle, text); }

bool ViewerWindow::OpenFile(const QString& path) {
    if (player_ == nullptr) return false;
    OpenedPanorama opened = OpenPanoramaFile(path);
    if (!opened.panorama) {
        if (!QFileInfo::exists(path)) recent_.Remove(path);
        Complain(opened.error);
        return false;
    }
    panorama_ = opened.panorama;
    player_->SetPanorama(panorama_.get(), 1);
    recent_.Add(path);
    host_->ShowHint(false);
    setWindowTitle(QString("%1 — %2").arg(QFileInfo(path).fileName(), kTitle));
    // What was assumed about a picture stays in view while it is shown.
    statusBar()->showMessage(opened.note);
    return true;
}

void ViewerWindow::ChooseFile() {
    const QString path = QFileDialog::getOpenFileName(this, "パノラマ画像を開く", QString(),
                                                      "パノラマ画像 (*.jpg *.jpeg *.png *.bmp);;すべてのファイル (*)");
    if (!path.isEmpty()) OpenFile(path);
}

void ViewerWindow::ResizePlayer(int width, int height) {
    // The menu, the status line and the frame are the window's; the rest is the player's.
    const QSize around = size() - centralWidget()->size();
    resize(width + std::max(around.width(), 0), height + std::max(around.height(), 0));
}

QSize ViewerWindow::ViewSize() const { return QSize(std::max(host_->width() - kStripWidth, 1), host_->height()); }

QImage ViewerWindow::ViewPicture(QSize size) {
    QString error;
    const double zoom = player_ != nullptr ? player_->GetZoomRatio() : 0;
    const ViewDirection direction{zoom > 0 ? player_->GetHorizontalAngle() : 0,
                                  zoom > 0 ? player_->GetVerticalAngle() : 0, zoom};
    QImage picture = DrawViewPicture(panorama_.get(), direction, size, error);
    if (picture.isNull()) Complain(error);
    return picture;
}

void ViewerWindow::ChooseAndSaveView() {
    if (!panorama_) return Complain("表示中のパノラマがありません。");
    const QSize size = AskViewPictureSize(this, ViewSize());
    if (size.isEmpty()) return;
    QString path = QFileDialog::getSaveFileName(this, "表示画像を保存", QDir(lastSaveFolder_).filePath("view.jpg"),
                                                ViewPictureFilters());
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += ".jpg";
    lastSaveFolder_ = QFileInfo(path).absolutePath();
    SaveViewAs(path, size);
}

bool ViewerWindow::SaveViewAs(const QString& path, QSize size) {
    const QImage picture = ViewPicture(size);
    if (picture.isNull()) return false;
    QString error;
    if (!WriteViewPicture(picture, path, error)) {
        Complain(error);
        return false;
    }
    statusBar()->showMessage(QString("表示画像を保存しました: %1").arg(path), 5000);
    return true;
}

bool ViewerWindow::CopyView() {
    const QImage picture = ViewPicture(ViewSize());
    if (picture.isNull()) return false;
    QApplication::clipboard()->setImage(picture);
    return true;
}

void ViewerWindow::SetFullScreen(bool on) {
    if (on == isFullScreen()) return;
    if (on)
        showFullScreen();
    else
        showNormal();
}

void ViewerWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // Full screen is the panorama's alone; the shortcuts stay, being the window's own.
        const bool full = isFullScreen();
        menuBar()->setVisible(!full);
        statusBar()->setVisible(!full);
        if (actions_.fullScreen != nullptr) actions_.fullScreen->setChecked(full);
    }
    QMainWindow::changeEvent(event);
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
