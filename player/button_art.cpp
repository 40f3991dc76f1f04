/*
 * Draws the player's button pictures in code rather than loading them. ColoursOf picks a palette
 * for the look, DrawBody paints the rounded body, and DrawGlyph paints the glyph, with every shape
 * laid out in the 32-unit square of kButtonSize. DrawButtonPicture runs these in that order on a
 * fresh transparent image. ButtonPictureForResource maps a bitmap resource number, through
 * kResources, to a glyph and a look and draws that picture anew on each call; no state is kept
 * between calls.
 */
#include "button_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// highlight with alpha 0 means no highlight line is drawn; the pressed look uses this.
struct LookColours {
    QColor top;
    QColor bottom;
    QColor border;
    QColor highlight;
    QColor glyph;
};

// The pressed gradient runs dark to lighter, the reverse of the other looks, so the body looks
// sunk. Any value that is not hovered or pressed gets the normal palette.
LookColours ColoursOf(ButtonLook look) {
    switch (look) {
        case ButtonLook::kHovered:
            return {QColor(96, 118, 152), QColor(58, 76, 106), QColor(150, 182, 230), QColor(255, 255, 255, 70),
                    QColor(255, 255, 255)};
        case ButtonLook::kPressed:
            return {QColor(30, 40, 58), QColor(50, 66, 94), QColor(110, 140, 190), QColor(0, 0, 0, 0),
                    QColor(196, 214, 242)};
        case ButtonLook::kNormal:
        default:
            return {QColor(74, 78, 88), QColor(44, 47, 54), QColor(98, 103, 114), QColor(255, 255, 255, 40),
                    QColor(226, 230, 238)};
    }
}

// The half-pixel offset puts the body's edges at 2.5 and 29.5, so the 1-pixel border covers whole
// pixels 2 and 29. The highlight at y 3.5 runs one pixel inside the top edge, from x 8 to 24,
// clear of the 6-unit corner arcs.
void DrawBody(QPainter& p, const LookColours& c) {
    const QRectF body(2.5, 2.5, 27, 27);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, c.top);
    fill.setColorAt(1, c.bottom);
    p.setPen(QPen(c.border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(body, 6, 6);
    if (c.highlight.alpha() > 0) {
        p.setPen(QPen(c.highlight, 1));
        p.drawLine(QPointF(8, 3.5), QPointF(24, 3.5));
    }
}

QPolygonF Triangle(QPointF a, QPointF b, QPointF c) { return QPolygonF({a, b, c}); }

void FillPolygon(QPainter& p, const QPolygonF& polygon, const QColor& colour) {
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPolygon(polygon);
}

// The ring has radius 6.5 about (14, 14); the handle starts at (19.2, 19.2), just past the ring on
// the diagonal. The minus bar spans 14 ± 3.2 in both looks, and zoom-in adds the vertical bar.
void DrawMagnifier(QPainter& p, const QColor& colour, bool plus) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2.2));
    p.drawEllipse(QPointF(14, 14), 6.5, 6.5);
    p.setPen(QPen(colour, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19.2, 19.2), QPointF(24, 24));
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.8, 14), QPointF(17.2, 14));
    if (plus) p.drawLine(QPointF(14, 10.8), QPointF(14, 17.2));
}

void DrawReturn(QPainter& p, const QColor& colour) {
    // A circular arrow turning back to where it started.
    const QRectF circle(9, 9, 14, 14);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    // Angles are in 1/16 degree: the arc starts at 100° and sweeps 280° counter-clockwise, which
    // leaves an 80° gap.
    p.drawArc(circle, 100 * 16, 280 * 16);
    // Arrow head at the arc's start (100°), pointing along the turn.
    const double a = 100 * 3.141592653589793 / 180;
    // y is subtracted because screen y grows downwards. The radius 7 matches the 14-wide circle
    // centred at 16, so the tip is about (14.78, 9.11).
    const QPointF tip(16 + 7 * std::cos(a), 16 - 7 * std::sin(a));
    FillPolygon(p, Triangle(tip + QPointF(-4.5, 0.5), tip + QPointF(1.5, -4), tip + QPointF(1.5, 4.5)), colour);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(16, 16), 2, 2);
}

void DrawLightning(QPainter& p, const QColor& colour) {
    // The last point repeats the first; drawPolygon closes the shape either way.
    QPolygonF bolt({QPointF(18, 6), QPointF(10, 17.5), QPointF(15.5, 17.5), QPointF(13.5, 26), QPointF(22, 13.5),
                    QPointF(16.5, 13.5), QPointF(18, 6)});
    FillPolygon(p, bolt, colour);
}

// The gradient centre (13.5, 13) sits up and left of the disc centre (16, 16), so the bright spot
// is off-centre. The disc fades towards alpha 90 at the rim.
void DrawSmoothDisc(QPainter& p, const QColor& colour) {
    QRadialGradient shade(QPointF(13.5, 13), 10);
    shade.setColorAt(0, colour);
    QColor edge = colour;
    edge.setAlpha(90);
    shade.setColorAt(1, edge);
    p.setPen(QPen(colour, 1.2));
    p.setBrush(shade);
    p.drawEllipse(QPointF(16, 16), 8.5, 8.5);
}

// Each quadTo has its control point near the centre, so the four sides curve inwards and form a
// four-pointed star reaching from 5 to 27. The small star at the top right is built the same way.
void DrawSparkle(QPainter& p, const QColor& colour) {
    QPainterPath star;
    star.moveTo(16, 5);
    star.quadTo(17.2, 14.8, 27, 16);
    star.quadTo(17.2, 17.2, 16, 27);
    star.quadTo(14.8, 17.2, 5, 16);
    star.quadTo(14.8, 14.8, 16, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(star);
    QPainterPath small;
    small.moveTo(24, 6);
    small.quadTo(24.5, 8.5, 27, 9);
    small.quadTo(24.5, 9.5, 24, 12);
    small.quadTo(23.5, 9.5, 21, 9);
    small.quadTo(23.5, 8.5, 24, 6);
    p.drawPath(small);
}

// A ring, a dot and a rounded bar together form an "i".
void DrawInfo(QPainter& p, const QColor& colour) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2));
    p.drawEllipse(QPointF(16, 16), 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(16, 11.3), 1.7, 1.7);
    p.drawRoundedRect(QRectF(14.4, 14.2, 3.2, 8.6), 1.2, 1.2);
}

void DrawPlanet(QPainter& p, const QColor& colour) {
    // A little planet: a round ground with a house on top and two trees leaning outwards, as
    // everything standing on a little planet does.
    const QPointF centre(16, 18.5);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, 6.2, 6.2);
    p.drawRect(QRectF(14.3, 9.2, 3.4, 3.6));
    FillPolygon(p, Triangle({13.1, 9.6}, {16, 6.5}, {18.9, 9.6}), colour);
    // save/restore keeps each rotation about the ground's centre from carrying over to the next
    // tree. A trunk ends 5.8 units above the centre, inside the ground of radius 6.2, and its
    // crown sits at 10.6.
    for (const double angle : {-62.0, 62.0}) {
        p.save();
        p.translate(centre);
        p.rotate(angle);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(-0.7, -9.2, 1.4, 3.4));
        p.drawEllipse(QPointF(0, -10.6), 2.1, 2.1);
        p.restore();
    }
}

// The arrow glyphs are plain triangles that point the way they are named. There is no default
// case, so a value outside the enum draws the body alone.
void DrawGlyph(QPainter& p, ButtonGlyph glyph, const QColor& colour) {
    switch (glyph) {
        case ButtonGlyph::kZoomOut: DrawMagnifier(p, colour, false); break;
        case ButtonGlyph::kZoomIn: DrawMagnifier(p, colour, true); break;
        case ButtonGlyph::kReturn: DrawReturn(p, colour); break;
        case ButtonGlyph::kUp: FillPolygon(p, Triangle({16, 9}, {24, 21}, {8, 21}), colour); break;
        case ButtonGlyph::kDown: FillPolygon(p, Triangle({16, 23}, {8, 11}, {24, 11}), colour); break;
        case ButtonGlyph::kLeft: FillPolygon(p, Triangle({9, 16}, {21, 8}, {21, 24}), colour); break;
        case ButtonGlyph::kRight: FillPolygon(p, Triangle({23, 16}, {11, 24}, {11, 8}), colour); break;
        case ButtonGlyph::kFast: DrawLightning(p, colour); break;
        case ButtonGlyph::kStandard: DrawSmoothDisc(p, colour); break;
        case ButtonGlyph::kSharp: DrawSparkle(p, colour); break;
        case ButtonGlyph::kPlay: FillPolygon(p, Triangle({12, 8.5}, {24, 16}, {12, 23.5}), colour); break;
        case ButtonGlyph::kPause:
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(QRectF(10, 9, 4.5, 14), 1.2, 1.2);
            p.drawRoundedRect(QRectF(17.5, 9, 4.5, 14), 1.2, 1.2);
            break;
        case ButtonGlyph::kInfo: DrawInfo(p, colour); break;
        case ButtonGlyph::kPlanet: DrawPlanet(p, colour); break;
    }
}

struct ResourceSet {
    ButtonGlyph glyph;
    int normal;
    int hovered;
    int pressed;
};

// The bitmap resource numbers of each glyph's three looks.
constexpr ResourceSet kResources[] = {
    {ButtonGlyph::kDown, 111, 101, 121},     {ButtonGlyph::kFast, 112, 102, 122},
    {ButtonGlyph::kReturn, 113, 103, 123},   {ButtonGlyph::kLeft, 114, 104, 124},
    {ButtonGlyph::kRight, 115, 105, 125},    {ButtonGlyph::kSharp, 116, 106, 126},
    {ButtonGlyph::kStandard, 117, 107, 127}, {ButtonGlyph::kUp, 118, 108, 128},
    {ButtonGlyph::kZoomIn, 119, 109, 129},   {ButtonGlyph::kZoomOut, 120, 110, 130},
    {ButtonGlyph::kInfo, 133, 134, 132},     {ButtonGlyph::kPlay, 137, 136, 138},
    {ButtonGlyph::kPause, 140, 139, 141},     {ButtonGlyph::kPlanet, 143, 142, 144},
};

}  // namespace

QImage DrawButtonPicture(ButtonGlyph glyph, ButtonLook look) {
    // The fill is needed because a new QImage is not initialised; it leaves every pixel outside
    // the body transparent.
    QImage image(kButtonSize, kButtonSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const LookColours colours = ColoursOf(look);
    DrawBody(p, colours);
    // The pressed look sinks the glyph by one pixel.
    if (look == ButtonLook::kPressed) p.translate(0.8, 0.8);
    DrawGlyph(p, glyph, colours.glyph);
    return image;
}

// The entries are scanned in order, testing normal, then hovered, then pressed, so the first match
// wins. For example, 110 gives the hovered zoom-out picture and 135 gives a null QImage.
QImage ButtonPictureForResource(int resourceId) {
    for (const ResourceSet& set : kResources) {
        if (resourceId == set.normal) return DrawButtonPicture(set.glyph, ButtonLook::kNormal);
        if (resourceId == set.hovered) return DrawButtonPicture(set.glyph, ButtonLook::kHovered);
        if (resourceId == set.pressed) return DrawButtonPicture(set.glyph, ButtonLook::kPressed);
    }
    return QImage();
}
