/*
 * Stacks an up and a down arrow button with no margins or spacing and forwards each click as one
 * stepped signal. Because both buttons auto-repeat, holding one emits the signal again and again,
 * and since neither takes focus, keyboard focus stays with the neighbouring field.
 */
#include "spin_buttons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace snapshot {

namespace {

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFixedSize(18, 12);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

SpinButtons::SpinButtons(QWidget* parent) : QWidget(parent) {
    auto* up = ArrowButton(this, Qt::UpArrow);
    // The object names let each button be found by name.
    up->setObjectName("up");
    auto* down = ArrowButton(this, Qt::DownArrow);
    down->setObjectName("down");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { emit stepped(1); });
    connect(down, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

}  // namespace snapshot
