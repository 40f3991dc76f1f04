#include "credit_mark_art.h"

#include "dib_image.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QtMath>

#include <cmath>

#include <algorithm>
#include <vector>

namespace corvato {

namespace {

constexpr int kShadowRadius = 5;  // the soft edge's reach, pixels

// A clean sans face that is there: the CJK fonts the dialog needs anyway carry good Latin letters.
QFont NameFont(int pixelSize) {
    QFont font;
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"Noto Sans", "Noto Sans CJK JP", "DejaVu Sans", "Liberation Sans"}) {
        if (installed.contains(QString::fromLatin1(family))) {
            font.setFamily(QString::fromLatin1(family));
            break;
        }
    }
    font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::PercentageSpacing, 103);
    return font;
}

// The line `path` drawn `width` wide, as an area that can be filled and outlined like the letters.
QPainterPath Stroked(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath Circle(const QPointF& centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// The emblem: a lens barrel ring, an inner ring, and six aperture blades whose edges leave a
// hexagonal opening in the middle.
QPainterPath EmblemPath(const QRectF& box) {
    const QPointF c = box.center();
    const double r = box.width() / 2;
    const double inner = r * 0.68, opening = r * 0.30;
    QPainterPath shape = Stroked(Circle(c, r * 0.92), r * 0.14);
    shape = shape.united(Stroked(Circle(c, inner), r * 0.05));

    QPolygonF corners;
    for (int i = 0; i < 6; ++i) {
        const double a = qDegreesToRadians(60.0 * i + 15.0);
        corners << QPointF(c.x() + opening * std::cos(a), c.y() + opening * std::sin(a));
    }
    // Each blade's edge runs along one side of the opening and on, past its corner, to the ring.
    QPainterPath blades;
    for (int i = 0; i < 6; ++i) {
        const QPointF from = corners[(i + 1) % 6], to = corners[i];
        const QPointF along = to - from;
        blades.moveTo(from);
        blades.lineTo(to + along * (inner / opening) * 1.2);
    }
    shape = shape.united(Stroked(blades, r * 0.05).intersected(Circle(c, inner)));
    return shape;
}

// Blurs the alpha of a premultiplied black image in place: three box passes each way come close to
// a Gaussian and keep the shadow smooth under the letters' curves.
void BlurAlpha(QImage& image, int radius) {
    const int w = image.width(), h = image.height();
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int count = horizontal ? h : w, length = horizontal ? w : h;
        for (int n = 0; n < count; ++n) {
            auto alpha = [&](int i) -> uchar& {
                const int x = horizontal ? i : n, y = horizontal ? n : i;
                return image.scanLine(y)[x * 4 + 3];
            };
            for (int i = 0; i < length; ++i) line[i] = alpha(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, length - 1)];
            for (int i = 0; i < length; ++i) {
                alpha(i) = static_cast<uchar>(sum / (2 * radius + 1));
                sum += line[std::min(i + radius + 1, length - 1)] - line[std::max(i - radius, 0)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

}  // namespace

Ref<Bitmap32> DrawCreditMark() {
    QImage image(kCreditMarkWidth, kCreditMarkHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};

    QPainterPath shape = EmblemPath(QRectF(kCreditMarkEmblemBox));
    const QFont font = NameFont(112);
    QPainterPath name;
    name.addText(0, 0, font, QStringLiteral("Ombrina"));
    // The name centred in its box, on the emblem's middle line.
    const QRectF nameBounds = name.boundingRect();
    const QRectF box(kCreditMarkNameBox);
    const double scale = std::min(1.0, std::min(box.width() / nameBounds.width(), box.height() / nameBounds.height()));
    QTransform place;
    place.translate(box.center().x(), box.center().y());
    place.scale(scale, scale);
    place.translate(-nameBounds.center().x(), -nameBounds.center().y());
    shape.addPath(place.map(name));

    // The soft dark edge: the shape a little widened, blurred, fairly dense.
    QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0, 0, 0));
        p.translate(1.5, 2.5);  // a touch down and right, like light from above
        p.drawPath(shape);
    }
    BlurAlpha(shadow, kShadowRadius);

    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.85);
        p.drawImage(0, 0, shadow);
        p.setOpacity(1.0);
        p.setPen(QPen(QColor(20, 24, 30, 230), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(255, 255, 255));
        p.drawPath(shape);
    }
    // Straight alpha for the blend, which weighs the mark's colour by its alpha itself.
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    return Ref<Bitmap32>::Adopt(Bitmap32FromImage(straight));
}

}  // namespace corvato
