// A pair of small up and down arrow buttons beside a text field, as an up-down control beside its
// buddy: pressing one steps the value; holding it repeats.
#pragma once

#include <QWidget>

namespace snapshot {

class SpinButtons final : public QWidget {
    Q_OBJECT
public:
    explicit SpinButtons(QWidget* parent);

signals:
    // +1 for the upper button, −1 for the lower one.
    void stepped(int direction);
};

}  // namespace snapshot
