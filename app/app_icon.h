// The programs' desktop icons. Each icon is one list of flat shapes on a 256-unit square, so that the
// SVG file and the PNG sizes the desktop asks for are the same picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include <vector>

namespace oskerra {

enum class AppIcon {
    kOskerra,  // a ring-lens photograph becoming a panorama
    kViewer,   // looking around in a panorama strip
};

struct IconShape {
    enum Kind { kRoundedRect, kCircle, kPolygon, kPolyline };
    Kind kind;
    std::vector<QPointF> points;  // rectangle: top left and bottom right; circle: the centre
    double radius = 0;            // corner radius, or the circle's radius
    QColor fill;                  // invalid: not filled
    QColor stroke;                // invalid: no outline
    double strokeWidth = 0;
};

inline constexpr int kIconUnits = 256;

// The desktop names the icons by these (Icon= of the entries, files in the icon theme).
QString AppIconName(AppIcon icon);

std::vector<IconShape> AppIconShapes(AppIcon icon);
// `size` × `size` pixels, transparent around the shapes.
QImage RenderAppIcon(AppIcon icon, int size);
QString AppIconSvg(AppIcon icon);

}  // namespace oskerra
