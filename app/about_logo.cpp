/*
 * Draws the About logo into a transparent premultiplied image and then flattens it onto a solid
 * colour. DrawAboutLogo puts a lens mark in a square as tall as the image at its left: an ink ring
 * with a cleared middle, an accent dot and a horizon line. The bold name follows, shrinking one
 * pixel at a time until it fits the remaining width. CompositeOverFace then makes each pixel
 * opaque by adding the face colour weighted by the coverage the pixel lacks.
 */
#include "about_logo.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace oskerra {

QImage DrawAboutLogo(QSize size, qreal devicePixelRatio) {
    // Ratios below 1 are raised to 1, so the image never has fewer pixels than its logical size;
    // 240×72 at ratio 1.5 gives 360×108 pixels.
    const qreal ratio = std::max<qreal>(devicePixelRatio, 1.0);
    QImage image(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    // If the image cannot be made, the null image is returned, and CompositeOverFace turns it into
    // an empty one.
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    // With the ratio set on the image, the painter works in logical units, so all geometry below
    // is in terms of h and not device pixels.
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    const qreal h = size.height();
    const QPointF centre(h / 2, h / 2);
    const QColor ink(25, 55, 105);
    const QColor accent(230, 130, 30);
    // The ring lens: the photograph's ring, its clear middle and the horizon across it.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(centre, h * 0.44, h * 0.44);
    p.setBrush(QColor(255, 255, 255, 0));
    // Clear mode erases whatever lies under the ellipse to full transparency, punching the ring's
    // middle out. SourceOver is restored before the dot is drawn on top.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(centre, h * 0.22, h * 0.22);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(accent);
    p.drawEllipse(centre, h * 0.1, h * 0.1);
    p.setPen(QPen(accent, h * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(centre.x() - h * 0.42, centre.y() + h * 0.3), QPointF(centre.x() + h * 0.42, centre.y() + h * 0.3));

    QFont font("Sans");
    // The name starts at half the height: 36 px for a 72-unit-high logo, never below 8.
    font.setPixelSize(qMax(8, qRound(h * 0.5)));
    font.setBold(true);
    // The name takes what room is left beside the lens; a narrow logo gets a smaller name.
    const QRectF nameBox(h * 1.1, 0, size.width() - h * 1.15, h);
    while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance("Ombrina") > nameBox.width())
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, "Ombrina");
    p.end();
    return image;
}

QImage CompositeOverFace(const QImage& premultiplied, QColor face) {
    if (premultiplied.isNull()) return {};
    // The conversion guarantees that the layout the loop reads as QRgb is premultiplied ARGB32,
    // whatever format the caller passed.
    const QImage source = premultiplied.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(source.size(), QImage::Format_RGB32);
    if (out.isNull()) return out;
    // Copying the ratio keeps the opaque result at the same logical size as the drawing.
    out.setDevicePixelRatio(source.devicePixelRatio());
    const int faceChannel[3] = {face.red(), face.green(), face.blue()};
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            const int channel[3] = {qRed(in[x]), qGreen(in[x]), qBlue(in[x])};
            int result[3];
            for (int c = 0; c < 3; ++c)
                result[c] = std::min(255, channel[c] + (255 - alpha) * faceChannel[c] / 255);
            row[x] = qRgb(result[0], result[1], result[2]);
        }
    }
    return out;
}

}  // namespace oskerra
