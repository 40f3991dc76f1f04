/*
 * Paints one control-bar button face: a rounded rectangle with a vertical gradient and an edge,
 * then a glyph in a square centred on it. PaletteFor picks the five colours from the look, and
 * DrawGlyph picks the drawing from the glyph. Every glyph size is a fraction of the square's
 * shorter side s, so glyphs scale with the button. PaintButtonFace saves and restores the painter,
 * so the caller's pen, brush, clip and render hints come back unchanged.
 */
#include "control_button_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace oskerra {

namespace {

// Gradient top and bottom, outline, main glyph colour and second glyph colour.
struct Palette {
    QColor faceTop, faceBottom, edge, ink, accent;
};

Palette PaletteFor(ButtonLook look) {
    switch (look) {
        case ButtonLook::kPressed:
            return {QColor(170, 190, 215), QColor(205, 218, 235), QColor(60, 80, 110), QColor(20, 45, 85),
                    QColor(215, 120, 30)};
        case ButtonLook::kDisabled:
            return {QColor(236, 236, 236), QColor(218, 218, 218), QColor(175, 175, 175), QColor(165, 165, 165),
                    QColor(185, 185, 185)};
        case ButtonLook::kFocused:
            return {QColor(250, 252, 255), QColor(215, 228, 245), QColor(40, 110, 200), QColor(25, 55, 105),
                    QColor(230, 130, 30)};
        case ButtonLook::kNormal:
            // kNormal leaves the switch and takes the palette returned after it.
            break;
    }
    return {QColor(252, 252, 252), QColor(220, 226, 234), QColor(120, 130, 145), QColor(25, 55, 105),
            QColor(230, 130, 30)};
}

// A triangle pointing along (dx, dy) inside the glyph box.
QPolygonF Arrow(const QRectF& box, int dx, int dy) {
    const QPointF c = box.center();
    // The tip lies 0.42 of the shorter side from the centre along (dx, dy). The back edge lies
    // 0.6r behind the centre, spread 0.9r to each side. For a 24-unit square at the origin with dx
    // = 1: r = 10.08, the tip is (22.08, 12) and the back corners are (5.95, 21.07) and (5.95,
    // 2.93).
    const qreal r = std::min(box.width(), box.height()) * 0.42;
    const QPointF tip(c.x() + dx * r, c.y() + dy * r);
    // (−dy, dx) is the direction turned a quarter turn, so the base is always perpendicular to the
    // pointing direction.
    const QPointF side(-dy * r * 0.9, dx * r * 0.9);
    const QPointF back(c.x() - dx * r * 0.6, c.y() - dy * r * 0.6);
    return QPolygonF({tip, back + side, back - side});
}

void DrawMagnifier(QPainter& p, const QRectF& box, bool plus, const Palette& pal) {
    const qreal s = std::min(box.width(), box.height());
    // The lens fills the top-left 62% of the square; the handle runs from its lower right toward
    // the corner at 95%.
    const QRectF lens(box.left() + s * 0.05, box.top() + s * 0.05, s * 0.62, s * 0.62);
    p.setPen(QPen(pal.ink, s * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::white);
    p.drawEllipse(lens);
    p.drawLine(QPointF(lens.right() - s * 0.06, lens.bottom() - s * 0.06), QPointF(box.left() + s * 0.95, box.top() + s * 0.95));
    p.setPen(QPen(pal.accent, s * 0.09, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = lens.center();
    const qreal a = s * 0.17;
    p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    // The vertical bar turns the minus into a plus.
    if (plus) p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
}

void DrawGlyph(QPainter& p, const QRectF& box, ButtonGlyph glyph, const Palette& pal) {
    const qreal s = std::min(box.width(), box.height());
    const qreal line = s * 0.08;
    // This pen and the empty brush are the defaults; several cases replace them as they go.
    p.setPen(QPen(pal.ink, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case ButtonGlyph::kLogo: {
            // A ring lens with its horizon: the same mark the About box shows.
            p.setBrush(pal.ink);
            // Three concentric discs: ink out to 0.46s, white to 0.28s, accent to 0.12s.
            p.drawEllipse(box.center(), s * 0.46, s * 0.46);
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawEllipse(box.center(), s * 0.28, s * 0.28);
            p.setBrush(pal.accent);
            p.drawEllipse(box.center(), s * 0.12, s * 0.12);
            break;
        }
        case ButtonGlyph::kOpen: {
            // A small ring at the top left, a strip at the bottom right and an accent curve from
            // the ring's right side bending down toward the strip.
            const QRectF ring(box.left(), box.top() + s * 0.1, s * 0.5, s * 0.5);
            p.drawEllipse(ring);
            p.drawEllipse(ring.center(), s * 0.1, s * 0.1);
            const QRectF strip(box.left() + s * 0.35, box.top() + s * 0.62, s * 0.65, s * 0.32);
            p.setBrush(Qt::white);
            p.drawRect(strip);
            p.setPen(QPen(pal.accent, line, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(strip.left() + s * 0.08, strip.center().y()), QPointF(strip.right() - s * 0.08, strip.center().y()));
            p.setPen(QPen(pal.accent, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath curve(QPointF(ring.right() - s * 0.02, ring.center().y()));
            curve.quadTo(QPointF(box.right(), box.top() + s * 0.2), QPointF(box.right() - s * 0.15, strip.top() - s * 0.04));
            p.setBrush(Qt::NoBrush);
            p.drawPath(curve);
            break;
        }
        case ButtonGlyph::kResolution: {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.ink);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) {
                    // Dots are spaced 0.32s apart and grow from 0.1s across at the top left to
                    // 0.26s at the bottom right (row 2, column 2: 0.1 + 0.04 × 4).
                    const qreal d = s * (0.1 + 0.04 * (row + col));
                    p.drawEllipse(QPointF(box.left() + s * (0.18 + 0.32 * col), box.top() + s * (0.18 + 0.32 * row)), d / 2, d / 2);
                }
            break;
        }
        case ButtonGlyph::kSave: {
            const QRectF disk = box.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05);
            p.setBrush(pal.ink);
            p.drawRoundedRect(disk, s * 0.06, s * 0.06);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            // A white label in the lower part of the body and an accent shutter along the top.
            p.drawRect(QRectF(disk.left() + disk.width() * 0.2, disk.top() + disk.height() * 0.52, disk.width() * 0.6, disk.height() * 0.4));
            p.setBrush(pal.accent);
            p.drawRect(QRectF(disk.left() + disk.width() * 0.28, disk.top(), disk.width() * 0.44, disk.height() * 0.3));
            break;
        }
        case ButtonGlyph::kCopy: {
            const QRectF back(box.left(), box.top(), s * 0.62, s * 0.72);
            // The front sheet is offset down and to the right so it overlaps the back one; its
            // three lines sit at a quarter, half and three quarters of its height.
            const QRectF front = back.translated(s * 0.34, s * 0.26);
            p.setBrush(Qt::white);
            p.drawRect(back);
            p.drawRect(front);
            p.setPen(QPen(pal.accent, line * 0.8, Qt::SolidLine, Qt::RoundCap));
            for (int i = 1; i <= 3; ++i) {
                const qreal y = front.top() + front.height() * i / 4.0;
                p.drawLine(QPointF(front.left() + s * 0.1, y), QPointF(front.right() - s * 0.1, y));
            }
            break;
        }
        case ButtonGlyph::kWide: {
            // The strip is 1.5s wide and starts 0.25s left of the square, so it reaches past both
            // sides; the clip set in PaintButtonFace trims it to the face.
            const QRectF strip(box.left() - s * 0.25, box.top() + s * 0.25, s * 1.5, s * 0.5);
            p.setBrush(Qt::white);
            p.drawRect(strip);
            p.setPen(QPen(pal.accent, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath hills(QPointF(strip.left() + line, strip.bottom() - line));
            hills.lineTo(strip.left() + strip.width() * 0.3, strip.top() + strip.height() * 0.35);
            hills.lineTo(strip.left() + strip.width() * 0.5, strip.bottom() - strip.height() * 0.35);
            hills.lineTo(strip.left() + strip.width() * 0.72, strip.top() + strip.height() * 0.25);
            hills.lineTo(strip.right() - line, strip.bottom() - line);
            p.setBrush(Qt::NoBrush);
            p.drawPath(hills);
            break;
        }
        case ButtonGlyph::kTurnLeft:
        case ButtonGlyph::kTurnUp:
        case ButtonGlyph::kTurnDown:
        case ButtonGlyph::kTurnRight: {
            // Left gives (−1, 0), right (1, 0), up (0, −1) and down (0, 1); one shared Arrow draws
            // all four.
            const int dx = glyph == ButtonGlyph::kTurnLeft ? -1 : glyph == ButtonGlyph::kTurnRight ? 1 : 0;
            const int dy = glyph == ButtonGlyph::kTurnUp ? -1 : glyph == ButtonGlyph::kTurnDown ? 1 : 0;
            p.setBrush(pal.ink);
            p.drawPolygon(Arrow(box, dx, dy));
            break;
        }
        case ButtonGlyph::kZoomOut: DrawMagnifier(p, box, false, pal); break;
        case ButtonGlyph::kZoomIn: DrawMagnifier(p, box, true, pal); break;
        // A blank button shows only its face.
        case ButtonGlyph::kBlank: break;
    }
}

}  // namespace

void PaintButtonFace(QPainter& painter, const QRectF& rect, ButtonGlyph glyph, ButtonLook look) {
    // Faces narrower or shorter than 4 units draw nothing at all.
    if (rect.width() < 4 || rect.height() < 4) return;
    const Palette pal = PaletteFor(look);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The half-unit inset places a 1-unit outline on pixel centres, so at ratio 1 it is not
    // smeared over two rows.
    const QRectF face = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0, pal.faceTop);
    fill.setColorAt(1, pal.faceBottom);
    painter.setBrush(fill);
    // A focused face gets a thicker edge in its own colour.
    painter.setPen(QPen(pal.edge, look == ButtonLook::kFocused ? 1.5 : 1.0));
    painter.drawRoundedRect(face, 4, 4);

    // The glyph sits in a square in the middle; a pressed face shifts it as a real key would.
    const qreal side = std::min(rect.width(), rect.height()) * 0.62;
    QRectF box(0, 0, side, side);
    box.moveCenter(rect.center());
    if (look == ButtonLook::kPressed) box.translate(1, 1);
    // The clip keeps oversized glyphs, such as the wide strip, 2 units inside the border.
    painter.setClipRect(face.adjusted(2, 2, -2, -2));
    DrawGlyph(painter, box, glyph, pal);
    // Restoring undoes the clip, hints, pen and brush set here and in DrawGlyph.
    painter.restore();
}

}  // namespace oskerra
