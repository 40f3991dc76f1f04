#include "loading_note.h"

#include "dialog_ids.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

namespace snapshot {

LoadingNote::LoadingNote(QWidget* owner, const QString& message)
    // A window of its own rather than a child: the owner is disabled while the note shows.
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner) {
    setObjectName(QString("dialog%1").arg(kLoadingNoteId));
    setWindowTitle(QString::fromUtf8("読み込み中..."));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    text_ = new QLabel(message, this);
    text_->setTextFormat(Qt::PlainText);
    layout->addWidget(text_);
    adjustSize();
}

QString LoadingNote::Message() const { return text_->text(); }

void LoadingNote::ShowNow() {
    adjustSize();
    QRect area;
    if (owner_ != nullptr && owner_->isVisible()) {
        area = owner_->window()->frameGeometry();
    } else if (const QScreen* screen = QApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) move(area.center() - rect().center());
    show();
    raise();
    // Two passes: the first maps the window, the second paints it.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace snapshot
