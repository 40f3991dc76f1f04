/*
 * Lets the user pick one of the kOutputResolutions values for saved and copied pictures, starting
 * at the document's current one. The combo only records the picked index in selection_. The
 * document and the stored setting change in done(), which every way of closing the dialog goes
 * through.
 */
#include "resolution_dialog.h"

#include "document/oskerra_doc.h"
#include "oskerra_settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace oskerra {

// %3d pads on the left: 72 gives " 72", while 1200 keeps all four digits.
QString ResolutionEntryText(int dotsPerInch) { return QString::asprintf("%3d", dotsPerInch); }

CResolutionDlg::CResolutionDlg(COskerraDoc& document, QWidget* parent) : QDialog(parent), document_(document) {
    setObjectName(QString::number(kResolutionDialogId));
    setWindowTitle(QStringLiteral("画像の保存・コピーの解像度"));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QString::number(kResolutionComboId));
    for (int dpi : kOutputResolutions) combo_->addItem(ResolutionEntryText(dpi), dpi);
    // The document's index is always one of the table's (SetResolutionIndex sees to it).
    selection_ = OutputResolutionIndexOf(document_.OutputDpi());
    combo_->setCurrentIndex(selection_);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of −1 means the combo has no current item, so the last pick is kept.
        if (index >= 0) selection_ = index;
    });

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("スクリーン解像度："), this));
    row->addWidget(combo_);
    row->addWidget(new QLabel(QStringLiteral("dpi"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Fixed at the layout's preferred size, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

void CResolutionDlg::done(int result) {
    document_.SetResolutionIndex(selection_);
    // A store that cannot be written only means the choice is not remembered next time.
    (void)WriteResolution(document_.OutputDpi());
    QDialog::done(result);
}

}  // namespace oskerra
