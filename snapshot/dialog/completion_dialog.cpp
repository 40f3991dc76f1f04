/*
 * Builds the modal completion box: an information sign, the wrapped message and two buttons. Each
 * button ends the dialog with its own control id as the result code, and `AskToClose` runs the
 * dialog and reads that code.
 */
#include "completion_dialog.h"

#include "dialog_ids.h"
#include "snapshot_art.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace snapshot {

CompletionDialog::CompletionDialog(QWidget* parent, const QString& message) : QDialog(parent) {
    setObjectName(QString("dialog%1").arg(kCompletionDialogId));
    setWindowTitle(QString::fromUtf8("処理の完了"));
    setModal(true);

    auto* sign = new QLabel(this);
    sign->setPixmap(InformationSign(32));
    auto* text = new QLabel(message, this);
    text->setObjectName("3009");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumWidth(260);

    auto* resume = new QPushButton(QString::fromUtf8("作業を続行する(&O)"), this);
    resume->setObjectName(QString::number(kContinueButtonId));
    auto* close = new QPushButton(QString::fromUtf8("印刷・コピー画面を閉じる(&C)"), this);
    close->setObjectName(QString::number(kCloseDialogButtonId));
    // Enter goes on working rather than closing the snapshot dialog.
    resume->setDefault(true);
    // `done` makes `exec` return 2 or 1; Escape or the title-bar close returns QDialog::Rejected
    // (0) instead, which counts as going on.
    connect(resume, &QPushButton::clicked, this, [this] { done(kContinueButtonId); });
    connect(close, &QPushButton::clicked, this, [this] { done(kCloseDialogButtonId); });

    auto* top = new QHBoxLayout;
    top->addWidget(sign, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(resume);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->addLayout(top);
    layout->addSpacing(14);
    layout->addLayout(buttons);
}

// Only the close button's code, 1, closes; 2 and 0 both keep the snapshot dialog open.
bool CompletionDialog::AskToClose() { return exec() == kCloseDialogButtonId; }

}  // namespace snapshot
