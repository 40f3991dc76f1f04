/*
 * Builds a dialog on the stack with two radio buttons and a width and height pair, runs it with
 * exec, and returns either the given size, the window's size, or an empty QSize on cancel. The
 * widgets are made without parents and become the dialog's children through its layout.
 */
#include "save_view_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 16384;

QSpinBox* SideBox(int value) {
    auto* box = new QSpinBox;
    // Each side is held to 16–16384 pixels, so the box cannot return a value outside that range.
    box->setRange(kSmallestSide, kLargestSide);
    box->setValue(value);
    box->setSuffix(" ピクセル");
    return box;
}
}  // namespace

QSize AskViewPictureSize(QWidget* parent, QSize windowSize) {
    QDialog dialog(parent);
    dialog.setWindowTitle("表示画像の大きさ");
    auto* window = new QRadioButton(QString("ウィンドウの大きさ (%1 × %2)").arg(windowSize.width()).arg(windowSize.height()));
    auto* chosen = new QRadioButton("大きさを指定する");
    window->setChecked(true);
    // The given sizes start at twice the window's, for example 1184 × 720 for a 592 × 360 view.
    QSpinBox* width = SideBox(windowSize.width() * 2);
    QSpinBox* height = SideBox(windowSize.height() * 2);
    auto* sides = new QFormLayout;
    sides->addRow("幅", width);
    sides->addRow("高さ", height);
    // Enables the spin boxes only while the given-size choice is checked; called once so they
    // start disabled, then on every toggle.
    const auto follow = [&] {
        width->setEnabled(chosen->isChecked());
        height->setEnabled(chosen->isChecked());
    };
    QObject::connect(chosen, &QRadioButton::toggled, &dialog, follow);
    follow();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(window);
    layout->addWidget(chosen);
    layout->addLayout(sides);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return {};
    // With the window choice the size is returned unchanged, whatever the spin boxes hold.
    return chosen->isChecked() ? QSize(width->value(), height->value()) : windowSize;
}
