// The picture-quality knob: a round dial with one position per filter profile, position 0 at
// twelve o'clock and the positions running clockwise around the whole circle. Clicking or dragging
// points it at the pointer; the arrow and page keys step it.
#pragma once

#include <QAbstractSlider>

namespace corvato {

class FilterKnob : public QAbstractSlider {
    Q_OBJECT
public:
    static constexpr int kSide = 80;
    // The dial's centre within the window: the face lies 41 pixels left of and 40 above it.
    static constexpr int kCentreX = 41;
    static constexpr int kCentreY = 40;

    // `positions` positions, 0 … positions − 1 (at least 1).
    explicit FilterKnob(int positions, QWidget* parent = nullptr);

    int Positions() const { return maximum() + 1; }
    // The pointer's angle for `position`, whole degrees clockwise from twelve o'clock.
    int AngleOfPosition(int position) const;
    // The position the pointer takes for a click at (x, y) in the window.
    int PositionAt(double x, double y) const;

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace corvato
