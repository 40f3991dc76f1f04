/*
 * Draws the round dial and maps between slider positions and angles: positions are spaced evenly
 * clockwise from twelve o'clock, and a click or drag becomes the position whose sector holds the
 * pointer. QAbstractSlider keeps the range, the value and the key stepping. The mouse handlers
 * keep sliderDown set while the left button drags, so that sliderPosition follows the pointer.
 */
#include "filter_knob.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace corvato {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kFaceRadius = 37;
constexpr double kTickOuter = 34;
constexpr double kTickInner = 30;
constexpr double kPointerLength = 24;

// The point `radius` from the centre in the direction `degrees` clockwise from twelve o'clock.
QPointF OnDial(double degrees, double radius) {
    // Screen y grows downwards, hence the minus: 90 degrees lands `radius` pixels to the right of
    // the centre at the same height.
    const double a = degrees * kPi / 180;
    return {FilterKnob::kCentreX + radius * std::sin(a), FilterKnob::kCentreY - radius * std::cos(a)};
}

}  // namespace

FilterKnob::FilterKnob(int positions, QWidget* parent) : QAbstractSlider(parent) {
    setRange(0, std::max(positions, 1) - 1);
    setSingleStep(1);
    // A quarter turn per page step, at least 1: 17 positions give 4.
    setPageStep(std::max(positions / 4, 1));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kSide, kSide);
    // Only the round face takes clicks; the corners belong to what lies beneath.
    setMask(QRegion(0, 0, kSide, kSide, QRegion::Ellipse));
}

// Whole degrees, truncated: with 17 positions, position 13 gives 4680 / 17 = 275.
int FilterKnob::AngleOfPosition(int position) const { return position * 360 / Positions() % 360; }

int FilterKnob::PositionAt(double x, double y) const {
    // atan2 of the rightward and upward offsets measures clockwise from twelve o'clock, in −180 …
    // 180 before the correction.
    double degrees = std::atan2(x - kCentreX, kCentreY - y) * 180 / kPi;
    if (degrees < 0) degrees += 360;
    // Truncation picks the sector that starts at a tick, not the nearest tick: a click straight
    // right of the centre with 17 positions gives 90 · 17 / 360 = 4.25, position 4. The clamp
    // catches a result that rounds up to 360 degrees.
    const int position = static_cast<int>(degrees * Positions() / 360);
    return std::clamp(position, 0, maximum());
}

void FilterKnob::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kCentreX, kCentreY);
    const QPalette& colours = palette();

    QRadialGradient face(centre - QPointF(10, 12), kFaceRadius * 1.6);
    face.setColorAt(0, QColor(250, 250, 250));
    face.setColorAt(1, QColor(190, 190, 196));
    painter.setBrush(face);
    const QColor ring = hasFocus() ? colours.color(QPalette::Highlight) : QColor(90, 90, 100);
    painter.setPen(QPen(ring, 2));
    painter.drawEllipse(centre, kFaceRadius, kFaceRadius);

    painter.setPen(QPen(QColor(60, 60, 70), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < Positions(); ++k) {
        const double degrees = AngleOfPosition(k);
        // The start position, where no filter is applied, has the long tick.
        const double inner = k == 0 ? kTickInner - 3 : kTickInner;
        painter.drawLine(OnDial(degrees, inner), OnDial(degrees, kTickOuter));
    }

    // sliderPosition rather than value, so the pointer follows a drag while it happens.
    const double pointer = AngleOfPosition(sliderPosition());
    const QColor pointerColour = isEnabled() ? QColor(200, 40, 30) : QColor(150, 150, 150);
    painter.setPen(QPen(pointerColour, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, OnDial(pointer, kPointerLength));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 70, 80));
    painter.drawEllipse(centre, 5, 5);
}

void FilterKnob::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractSlider::mousePressEvent(event);
    setSliderDown(true);
    setSliderPosition(PositionAt(event->position().x(), event->position().y()));
    update();
    event->accept();
}

void FilterKnob::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QAbstractSlider::mouseMoveEvent(event);
    setSliderPosition(PositionAt(event->position().x(), event->position().y()));
    update();
    event->accept();
}

void FilterKnob::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isSliderDown()) return QAbstractSlider::mouseReleaseEvent(event);
    setSliderDown(false);
    update();
    event->accept();
}

}  // namespace corvato
