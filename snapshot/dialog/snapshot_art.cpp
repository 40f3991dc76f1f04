/*
 * Draws the dialog's pictures with QPainter onto transparent square pixmaps, so they stay sharp at
 * any requested size. PaintSheet is the shared figure: a sheet with a folded corner, its shadow, a
 * sky-and-hill scene and the flap. Every coordinate and pen width in it is a fraction of the
 * sheet's size, and pens are kept at least one pixel wide. OrientationPicture and DialogIcon place
 * that sheet in different rectangles, while InformationSign draws its own disc and letter.
 */
#include "snapshot_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace snapshot {

namespace {

// A sheet inside `sheet` with its top-right corner folded over, and a little scene printed on it:
// sky, a far hill and the ground, as a panorama print looks from afar.
void PaintSheet(QPainter& painter, const QRectF& sheet) {
    // The fold is 28% of the shorter side, so the corner stays square in both orientations.
    const qreal fold = std::min(sheet.width(), sheet.height()) * 0.28;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();

    // A soft shadow, offset down and right, so the sheet lifts off whatever is behind it.
    const qreal lift = std::max<qreal>(1.0, sheet.width() * 0.05);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawPath(outline.translated(lift, lift));

    painter.setBrush(QColor(252, 252, 248));
    painter.setPen(QPen(QColor(96, 96, 104), std::max<qreal>(1.0, sheet.width() * 0.04)));
    painter.drawPath(outline);

    // The scene area is inset by 16% of the shorter side at the left and right. It starts 0.3
    // insets below the fold and ends a full inset above the bottom, hence 1.3 insets taken from
    // the height.
    const qreal inset = std::min(sheet.width(), sheet.height()) * 0.16;
    const QRectF print(sheet.left() + inset, sheet.top() + fold + inset * 0.3, sheet.width() - 2 * inset,
                       sheet.bottom() - sheet.top() - fold - inset * 1.3);
    // On very small sheets this area shrinks to a pixel or less; the scene is then skipped, and
    // only the sheet and flap are drawn.
    if (print.width() > 1 && print.height() > 1) {
        QLinearGradient sky(print.topLeft(), print.bottomLeft());
        sky.setColorAt(0.0, QColor(88, 150, 222));
        sky.setColorAt(1.0, QColor(188, 220, 246));
        painter.setPen(Qt::NoPen);
        painter.setBrush(sky);
        painter.drawRect(print);
        QPainterPath hill;
        hill.moveTo(print.left(), print.bottom());
        hill.lineTo(print.left(), print.top() + print.height() * 0.62);
        hill.quadTo(print.left() + print.width() * 0.35, print.top() + print.height() * 0.25,
                    print.left() + print.width() * 0.7, print.top() + print.height() * 0.58);
        hill.lineTo(print.right(), print.top() + print.height() * 0.5);
        hill.lineTo(print.bottomRight());
        hill.closeSubpath();
        painter.setBrush(QColor(70, 140, 80));
        painter.drawPath(hill);
    }

    // The folded flap.
    QPainterPath flap;
    // The flap is the triangle cut from the outline. It is drawn last so its border lies over the
    // scene and the sheet's edge.
    flap.moveTo(sheet.right() - fold, sheet.top());
    flap.lineTo(sheet.right() - fold, sheet.top() + fold);
    flap.lineTo(sheet.right(), sheet.top() + fold);
    flap.closeSubpath();
    painter.setBrush(QColor(214, 214, 220));
    painter.setPen(QPen(QColor(96, 96, 104), std::max<qreal>(1.0, sheet.width() * 0.03)));
    painter.drawPath(flap);
}

QPixmap TransparentPixmap(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined until filled, so only the painted figure shows.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QPixmap OrientationPicture(bool portrait, int size) {
    // Sizes below 8 pixels are raised to 8 so that the fractions still give a drawable sheet.
    size = std::max(size, 8);
    QPixmap pixmap = TransparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An A-series sheet is 1 : √2; the longer side fills most of the square.
    const qreal longSide = size * 0.86;
    // At size 24 the long side is 20.64 pixels and the short side 14.59.
    const qreal shortSide = longSide / 1.41421356;
    const qreal w = portrait ? shortSide : longSide;
    const qreal h = portrait ? longSide : shortSide;
    // Centred, then moved up and left by 3% of the size to leave room for the shadow drawn down
    // and right.
    PaintSheet(painter, QRectF((size - w) / 2 - size * 0.03, (size - h) / 2 - size * 0.03, w, h));
    return pixmap;
}

QIcon DialogIcon() {
    QIcon icon;
    // One drawing per size, so the icon can pick one made for a size instead of scaling a single
    // picture.
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap = TransparentPixmap(size);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        PaintSheet(painter, QRectF(size * 0.08, size * 0.14, size * 0.8, size * 0.72));
        // A lens ring in the corner: the picture comes from a 360-degree photograph.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(40, 40, 48), std::max<qreal>(1.0, size * 0.06)));
        painter.drawEllipse(QPointF(size * 0.74, size * 0.74), size * 0.18, size * 0.18);
        painter.setPen(QPen(QColor(240, 190, 40), std::max<qreal>(1.0, size * 0.04)));
        painter.drawEllipse(QPointF(size * 0.74, size * 0.74), size * 0.09, size * 0.09);
        // Painting must finish before the pixmap is handed to the icon; the painter would
        // otherwise stay active until the loop body ends.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap InformationSign(int size) {
    size = std::max(size, 8);
    QPixmap pixmap = TransparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
    QLinearGradient fill(disc.topLeft(), disc.bottomRight());
    fill.setColorAt(0.0, QColor(90, 160, 240));
    fill.setColorAt(1.0, QColor(24, 84, 170));
    painter.setPen(QPen(QColor(16, 60, 130), std::max<qreal>(1.0, size * 0.03)));
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(size * 0.5, size * 0.29), size * 0.07, size * 0.07);
    // The dot and the bar are centred at half the width (0.44 + 0.06) and together form a white
    // letter i.
    painter.drawRoundedRect(QRectF(size * 0.44, size * 0.42, size * 0.12, size * 0.36), size * 0.03, size * 0.03);
    return pixmap;
}

}  // namespace snapshot
