// One button of the panorama control bar: a drawn face for each state, a tool tip from the string
// table, and for the turn and zoom buttons a "hold" that lasts from press to release.
#pragma once

#include "control_button_art.h"

#include <QAbstractButton>

namespace oskerra {

class CControlButton : public QAbstractButton {
    Q_OBJECT
public:
    // A hold button reports its press and release (holdStarted/holdEnded) instead of clicks.
    CControlButton(int commandId, ButtonGlyph glyph, bool holds, QWidget* parent);

    int CommandId() const { return commandId_; }
    bool Holds() const { return holds_; }
    ButtonGlyph Glyph() const { return glyph_; }
    // The look the button paints in its present state.
    ButtonLook CurrentLook() const;

    QSize sizeHint() const override;

signals:
    void holdStarted();
    void holdEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void EndHold();

    int commandId_;
    ButtonGlyph glyph_;
    bool holds_;
    bool holding_ = false;
};

}  // namespace oskerra
