// The player window: paints the newest frame and the button strip, turns mouse input into button
// messages and turning, shows the buttons' tooltips and passes dropped files to the parent.
#pragma once

#include "button_strip.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

class PlayerImpl;
class QMimeData;

class PlayerWidget final : public QWidget {
public:
    PlayerWidget(PlayerImpl& player, QWidget* parent);
    ~PlayerWidget() override;

    // The view area: the client width less the strip, the full height.
    QRect ViewRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool HandleMessage(QEvent* event);
    bool ShowToolTip(QEvent* event);
    void PostButton(unsigned message, const StripCell& cell, bool onSameButton);
    void SetHovered(const StripCell& cell);
    void RefreshStrip();
    bool DropsAllowed(const QMimeData* data) const;

    PlayerImpl& player_;
    ButtonStripPictures pictures_;
    QImage strip_;
    QImage frame_;
    bool hasView_ = false;

    StripCell pressed_;
    bool pressedInside_ = false;  // the cursor is on the pressed button (its press is in force)
    StripCell hovered_;
    bool dragging_ = false;
    QPoint dragStart_;  // screen coordinates
    bool dragZoom_ = false;
};
