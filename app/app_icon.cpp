/*
 * Describes both desktop icons as lists of IconShape on a 256-unit square and turns one list into
 * either a raster image or SVG text. Small helpers fill IconShape's fields, and Hills and the
 * ring's land sample sums of sines into polygons. RenderAppIcon scales the painter by size / 256
 * and draws the shapes in list order, so each shape covers those before it. AppIconSvg writes one
 * element per shape in the same order. In both outputs an invalid colour means no fill or no
 * outline.
 */
#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace oskerra {

namespace {

constexpr double kPi = 3.14159265358979323846;

const QColor kTile(23, 61, 89);
const QColor kSky(124, 190, 232);
const QColor kHills(58, 140, 86);
const QColor kFarHills(96, 170, 110);
const QColor kSun(255, 206, 84);
const QColor kRing(236, 242, 247);
const QColor kArrow(255, 255, 255);

// The two points are the top left and the bottom right. The default stroke is an invalid QColor,
// which both renderers read as no outline.
IconShape Rect(double l, double t, double r, double b, double radius, QColor fill, QColor stroke = {},
               double width = 0) {
    return {IconShape::kRoundedRect, {{l, t}, {r, b}}, radius, fill, stroke, width};
}

IconShape Circle(double x, double y, double radius, QColor fill, QColor stroke = {}, double width = 0) {
    return {IconShape::kCircle, {{x, y}}, radius, fill, stroke, width};
}

// Polygons are fill only; the stroke stays invalid.
IconShape Polygon(std::vector<QPointF> points, QColor fill) { return {IconShape::kPolygon, std::move(points), 0, fill, {}, 0}; }

IconShape Polyline(std::vector<QPointF> points, QColor stroke, double width) {
    // Polylines are stroke only; the fill stays invalid.
    return {IconShape::kPolyline, std::move(points), 0, {}, stroke, width};
}

// Hills along a band from `left` to `right` whose foot is at `base`, as a closed polygon.
IconShape Hills(double left, double right, double base, double height, double phase, QColor colour) {
    // The outline starts and ends at the foot's corners, so the closing edge runs along the base
    // and the hills are solid down to it.
    std::vector<QPointF> points{{left, base}};
    // 24 steps give 25 samples, both ends of the band included.
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        const double x = left + (right - left) * i / kSteps;
        const double t = 2 * kPi * i / kSteps;
        // The factor lies between 0.55 − 0.45 = 0.1 and 0.55 + 0.45 = 1.0 of height above the
        // base. At i = 0 with phase 0 both sines are 0, so the first peak sits at 0.55 × height.
        // The phase shifts only the slow wave, so two bands with different phases differ.
        points.emplace_back(x, base - height * (0.55 + 0.3 * std::sin(t * 1.5 + phase) + 0.15 * std::sin(t * 3.7)));
    }
    points.emplace_back(right, base);
    return Polygon(std::move(points), colour);
}

// The photograph of a ring lens: the panorama wrapped around a dark centre.
std::vector<IconShape> OskerraShapes() {
    // The tile comes first so every later shape paints over it.
    std::vector<IconShape> shapes{Rect(8, 8, 248, 248, 44, kTile)};
    shapes.push_back(Circle(96, 104, 72, kSky));
    // The ring's land: wedges of hills between two radii, growing outward.
    std::vector<QPointF> land;
    constexpr int kSteps = 72;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = 2 * kPi * i / kSteps;
        // The outer radius ranges from 44 + 14 × 0.2 = 46.8 to 44 + 14 × 1.0 = 58. At a = 0 it is
        // 44 + 14 × (0.6 + 0.15 × sin 1) ≈ 54.2.
        const double r = 44 + 14 * (0.6 + 0.25 * std::sin(a * 3) + 0.15 * std::sin(a * 7 + 1));
        land.emplace_back(96 + r * std::cos(a), 104 + r * std::sin(a));
    }
    // The inner circle of radius 30 is walked in reverse, so the single outline goes out along the
    // hills and back along the inner edge, forming a band and not a crossing shape.
    for (int i = kSteps; i >= 0; --i) {
        const double a = 2 * kPi * i / kSteps;
        land.emplace_back(96 + 30 * std::cos(a), 104 + 30 * std::sin(a));
    }
    shapes.push_back(Polygon(std::move(land), kHills));
    // The dark disc covers the band's inner edge and gives the lens its dark centre.
    shapes.push_back(Circle(96, 104, 30, kTile));
    // This ring has no fill, only an 8-unit outline along the sky disc's edge, drawn last so it
    // sits over the land.
    shapes.push_back(Circle(96, 104, 72, {}, kRing, 8));
    // The arrow into the panorama, and the panorama strip it becomes.
    shapes.push_back(Polyline({{150, 150}, {176, 176}}, kArrow, 10));
    // The triangle is the arrowhead at the end of the shaft drawn just before it.
    shapes.push_back(Polygon({{186, 186}, {160, 182}, {182, 160}}, kArrow));
    shapes.push_back(Rect(100, 196, 236, 236, 6, kSky));
    shapes.push_back(Hills(100, 236, 236, 22, 0.7, kHills));
    // The outline-only copy of the strip is drawn after the hills so its border lies on top of
    // them.
    shapes.push_back(Rect(100, 196, 236, 236, 6, {}, kRing, 5));
    return shapes;
}

// A panorama strip with the arrows of looking around.
std::vector<IconShape> ViewerShapes() {
    std::vector<IconShape> shapes{Rect(8, 8, 248, 248, 44, kTile)};
    shapes.push_back(Rect(28, 72, 228, 184, 14, kSky));
    shapes.push_back(Circle(172, 104, 14, kSun));
    shapes.push_back(Hills(28, 228, 184, 46, 2.1, kFarHills));
    shapes.push_back(Hills(28, 228, 184, 28, 0.3, kHills));
    shapes.push_back(Rect(28, 72, 228, 184, 14, {}, kRing, 7));
    // Two triangles facing outward, joined by the shaft below, make a double-headed arrow.
    shapes.push_back(Polygon({{30, 212}, {58, 196}, {58, 228}}, kArrow));
    shapes.push_back(Polygon({{226, 212}, {198, 196}, {198, 228}}, kArrow));
    shapes.push_back(Polyline({{56, 212}, {200, 212}}, kArrow, 8));
    return shapes;
}

// Invalid colours become "none", matching the painter's NoBrush and NoPen.
QString SvgColour(const QColor& colour) { return colour.isValid() ? colour.name(QColor::HexRgb) : QStringLiteral("none"); }

// Six significant digits keep the sine-derived coordinates short, so 150.26789 becomes "150.268".
QString Number(double value) { return QString::number(value, 'g', 6); }

QString PointList(const std::vector<QPointF>& points) {
    QStringList words;
    for (const QPointF& p : points) words << Number(p.x()) + ',' + Number(p.y());
    return words.join(' ');
}

}  // namespace

// Any value other than kOskerra gets the viewer's name.
QString AppIconName(AppIcon icon) {
    return icon == AppIcon::kOskerra ? QStringLiteral("oskerra") : QStringLiteral("ombrina-viewer");
}

std::vector<IconShape> AppIconShapes(AppIcon icon) {
    return icon == AppIcon::kOskerra ? OskerraShapes() : ViewerShapes();
}

QImage RenderAppIcon(AppIcon icon, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // This maps the 256-unit square onto the image; for size 48 both factors are 0.1875.
    painter.scale(double(size) / kIconUnits, double(size) / kIconUnits);
    for (const IconShape& shape : AppIconShapes(icon)) {
        // Brush and pen are set again for every shape, so the previous shape's paint never carries
        // over.
        painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
        if (shape.stroke.isValid())
            painter.setPen(QPen(shape.stroke, shape.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            painter.setPen(Qt::NoPen);
        switch (shape.kind) {
            case IconShape::kRoundedRect:
                painter.drawRoundedRect(QRectF(shape.points[0], shape.points[1]), shape.radius, shape.radius);
                break;
            case IconShape::kCircle:
                painter.drawEllipse(shape.points[0], shape.radius, shape.radius);
                break;
            case IconShape::kPolygon:
                // QPolygonF takes a QList, so the vector's points are copied into one.
                painter.drawPolygon(QPolygonF(QList<QPointF>(shape.points.begin(), shape.points.end())));
                break;
            case IconShape::kPolyline:
                painter.drawPolyline(QPolygonF(QList<QPointF>(shape.points.begin(), shape.points.end())));
                break;
        }
    }
    return image;
}

QString AppIconSvg(AppIcon icon) {
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                                 "viewBox=\"0 0 256 256\">\n");
    for (const IconShape& shape : AppIconShapes(icon)) {
        // The stroke width and the round caps and joins are written only with a valid stroke,
        // matching the RoundCap/RoundJoin pen RenderAppIcon uses.
        const QString paint = QString(" fill=\"%1\" stroke=\"%2\"").arg(SvgColour(shape.fill), SvgColour(shape.stroke)) +
                              (shape.stroke.isValid() ? QString(" stroke-width=\"%1\" stroke-linecap=\"round\" "
                                                                "stroke-linejoin=\"round\"")
                                                            .arg(Number(shape.strokeWidth))
                                                      : QString());
        switch (shape.kind) {
            case IconShape::kRoundedRect: {
                // Rect(100, 196, 236, 236) becomes x 100, y 196, width 136, height 40.
                const QRectF r(shape.points[0], shape.points[1]);
                svg += QString("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"%6/>\n")
                           .arg(Number(r.x()), Number(r.y()), Number(r.width()), Number(r.height()),
                                Number(shape.radius), paint);
                break;
            }
            case IconShape::kCircle:
                svg += QString("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\"%4/>\n")
                           .arg(Number(shape.points[0].x()), Number(shape.points[0].y()), Number(shape.radius), paint);
                break;
            case IconShape::kPolygon:
                svg += QString("  <polygon points=\"%1\"%2/>\n").arg(PointList(shape.points), paint);
                break;
            case IconShape::kPolyline:
                svg += QString("  <polyline points=\"%1\"%2/>\n").arg(PointList(shape.points), paint);
                break;
        }
    }
    // The root element is closed after the last shape.
    return svg + "</svg>\n";
}

}  // namespace oskerra
