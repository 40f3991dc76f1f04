/*
 * Draws the medallion laid over the panorama's poles with QPainter onto a transparent,
 * premultiplied 128-pixel image, back to front: the fading disc, two rings with ticks, a
 * four-pointed rose and its centre dot. It returns a straight-alpha copy, which CreatePoleOverlay
 * passes on to Bitmap32FromImage.
 */
#include "pole_overlay.h"

#include "picture/bitmap.h"
#include "dib_image.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

QImage DrawPoleOverlayImage() {
    QImage image(kPoleOverlaySize, kPoleOverlaySize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // This is the middle of the 128 × 128 square, and every radius below is at most 63, so the
    // drawing stays inside it.
    const QPointF centre(64, 64);

    // The body: opaque in the middle, fading out towards the rim so that it sits softly on the view.
    QRadialGradient body(centre, 63);
    body.setColorAt(0.0, QColor(38, 44, 56, 255));
    body.setColorAt(0.72, QColor(30, 35, 46, 250));
    body.setColorAt(0.9, QColor(24, 28, 38, 170));
    body.setColorAt(1.0, QColor(24, 28, 38, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(centre, 63, 63);

    // Two rings and a compass rose.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 186, 214, 220), 2));
    p.drawEllipse(centre, 50, 50);
    p.setPen(QPen(QColor(170, 186, 214, 140), 1));
    p.drawEllipse(centre, 42, 42);
    // Sixteen ticks sit one every π/8 (22.5°), running inward to the outer ring. Every fourth
    // tick, at 0°, 90°, 180° and 270°, starts at radius 40 instead of 45 and is 2 pixels wide.
    for (int i = 0; i < 16; ++i) {
        const double a = i * 3.141592653589793 / 8;
        const double inner = (i % 4 == 0) ? 40 : 45;
        p.setPen(QPen(QColor(170, 186, 214, 200), i % 4 == 0 ? 2 : 1));
        p.drawLine(centre + QPointF(inner * std::cos(a), inner * std::sin(a)),
                   centre + QPointF(50 * std::cos(a), 50 * std::sin(a)));
    }
    QPainterPath rose;
    // Each point is a kite: the centre, a wing 8 pixels out at a − 45°, the tip 34 pixels out at
    // a, and the other wing at a + 45°.
    for (int i = 0; i < 4; ++i) {
        const double a = i * 3.141592653589793 / 2;
        const double side = a + 3.141592653589793 / 4;
        const QPointF tip = centre + QPointF(34 * std::cos(a), 34 * std::sin(a));
        const QPointF wing = centre + QPointF(8 * std::cos(side), 8 * std::sin(side));
        const QPointF otherWing = centre + QPointF(8 * std::cos(side - 3.141592653589793 / 2),
                                                   8 * std::sin(side - 3.141592653589793 / 2));
        rose.moveTo(centre);
        rose.lineTo(otherWing);
        rose.lineTo(tip);
        rose.lineTo(wing);
        rose.closeSubpath();
    }
    QLinearGradient roseFill(QPointF(30, 30), QPointF(98, 98));
    roseFill.setColorAt(0, QColor(236, 240, 248));
    roseFill.setColorAt(1, QColor(150, 166, 196));
    p.setPen(QPen(QColor(20, 24, 32, 200), 1));
    p.setBrush(roseFill);
    p.drawPath(rose);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 240, 248));
    p.drawEllipse(centre, 4, 4);
    // The painter is ended first, so the conversion below reads the finished pixels.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

Bitmap32* CreatePoleOverlay() { return Bitmap32FromImage(DrawPoleOverlayImage()); }
