#include "desk_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace snapshot::art {

namespace {

// A blank transparent image of `size` logical pixels at `ratio`.
QImage Blank(int width, int height, qreal ratio) {
    QImage image(std::max(1, qRound(width * ratio)), std::max(1, qRound(height * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// The same picture turned a quarter clockwise (`turns` times), keeping its pixel ratio.
QImage Turned(const QImage& image, int turns) {
    QTransform turn;
    turn.rotate(90.0 * turns);
    QImage turned = image.transformed(turn);
    turned.setDevicePixelRatio(image.devicePixelRatio());
    return turned;
}

// A small fixed generator, so that every run draws the same desk.
class Grain {
public:
    explicit Grain(std::uint32_t seed) : state_(seed) {}
    double Next() {  // in [0, 1)
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) / 16777216.0;
    }

private:
    std::uint32_t state_;
};

}  // namespace

QImage DeskTile(qreal ratio) {
    constexpr int kSize = kDeskTileSize;
    QImage tile = Blank(kSize, kSize, ratio);
    tile.fill(QColor::fromRgb(kDeskBaseColour));
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x5eed1234u);
    constexpr double kTurn = 2 * std::numbers::pi / kSize;

    // Broad bands of lighter and darker wood, then fine grain lines over them. Every wave has a whole
    // number of periods across the tile and each line is drawn again one tile higher and lower, so
    // the tile joins itself on all four sides.
    auto drawWave = [&](double baseY, double width, const QColor& colour, int harmonic, double amplitude) {
        const double phase = grain.Next() * 2 * std::numbers::pi;
        const double phase2 = grain.Next() * 2 * std::numbers::pi;
        QPen pen(colour, width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        for (int copy = -1; copy <= 1; ++copy) {
            QPainterPath path;
            for (int x = -4; x <= kSize + 4; x += 4) {
                const double y = baseY + copy * kSize + amplitude * std::sin(kTurn * harmonic * x + phase) +
                                 amplitude * 0.35 * std::sin(kTurn * (harmonic + 2) * x + phase2);
                if (x == -4)
                    path.moveTo(x, y);
                else
                    path.lineTo(x, y);
            }
            painter.drawPath(path);
        }
    };
    for (int band = 0; band < 6; ++band) {
        const bool light = band % 2 == 0;
        const QColor colour = light ? QColor(142, 98, 62, 70) : QColor(40, 24, 12, 60);
        drawWave(band * kSize / 6.0 + grain.Next() * 10, 18 + grain.Next() * 16, colour, 1, 6 + grain.Next() * 6);
    }
    for (int line = 0; line < 64; ++line) {
        const double y = line * kSize / 64.0 + grain.Next() * 3;
        const int shade = static_cast<int>(grain.Next() * 3);
        const QColor colour = shade == 0   ? QColor(30, 16, 8, 90)
                              : shade == 1 ? QColor(120, 80, 48, 70)
                                           : QColor(72, 46, 26, 80);
        drawWave(y, 0.6 + grain.Next() * 1.4, colour, 1 + static_cast<int>(grain.Next() * 2), 3 + grain.Next() * 4);
    }
    painter.end();

    // A faint sprinkle of pores; random per pixel, so it has no seam to show.
    for (int y = 0; y < tile.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < tile.width(); ++x) {
            const int delta = static_cast<int>(grain.Next() * 14) - 7;
            const QRgb pixel = row[x];
            row[x] = qRgb(std::clamp(qRed(pixel) + delta, 0, 255), std::clamp(qGreen(pixel) + delta, 0, 255),
                          std::clamp(qBlue(pixel) + delta / 2, 0, 255));
        }
    }
    return tile;
}

QImage RulerTile(qreal ratio, bool alongRight, int tileIndex) {
    constexpr int kSize = kEdgeTileSize;
    constexpr int kBody = 9;  // the brass strip; below it its shadow on the desk
    QImage tile = Blank(kSize, kSize, ratio);
    QPainter painter(&tile);
    QLinearGradient shadow(0, kBody, 0, kBody + 7);
    shadow.setColorAt(0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, kBody, kSize, 7), shadow);
    QLinearGradient brass(0, 0, 0, kBody);
    brass.setColorAt(0, QColor(226, 196, 120));
    brass.setColorAt(0.55, QColor(196, 160, 82));
    brass.setColorAt(1, QColor(150, 116, 52));
    painter.fillRect(QRectF(0, 0, kSize, kBody), brass);
    painter.fillRect(QRectF(0, kBody - 1, kSize, 1), QColor(96, 70, 28));

    // Ticks every 4 pixels hang from the strip's lower edge: long at each tile, middle at half.
    painter.setPen(QPen(QColor(70, 48, 16, 220), 1));
    for (int x = 0; x < kSize; x += 4) {
        const int length = x == 0 ? 6 : x == 16 ? 4 : 2;
        painter.drawLine(QPointF(x + 0.5, kBody - 1), QPointF(x + 0.5, kBody - 1 - length));
    }
    if (tileIndex % 8 == 0) {  // a screw head every 256 pixels
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(90, 64, 24), 0.8));
        painter.setBrush(QColor(236, 214, 150));
        painter.drawEllipse(QPointF(8, 4), 2, 2);
        painter.drawLine(QPointF(6.6, 4), QPointF(9.4, 4));
    }
    painter.end();
    return alongRight ? Turned(tile, 1) : tile;
}

QImage ShadowStrip(qreal ratio, Side side) {
    // Drawn for the bottom side (the sheet above the strip) and turned into place.
    const int peak = side == Side::kBottom || side == Side::kRight ? 150 : 50;
    QImage strip = Blank(kShadowTileLength, kShadowWidth, ratio);
    QPainter painter(&strip);
    QLinearGradient fade(0, 0, 0, kShadowWidth);
    for (int step = 0; step <= 8; ++step) {
        const double t = step / 8.0;
        fade.setColorAt(t, QColor(0, 0, 0, static_cast<int>(peak * (1 - t) * (1 - t))));
    }
    painter.fillRect(QRectF(0, 0, kShadowTileLength, kShadowWidth), fade);
    painter.end();
    switch (side) {
        case Side::kBottom: return strip;
        case Side::kLeft: return Turned(strip, 1);
        case Side::kTop: return Turned(strip, 2);
        case Side::kRight: return Turned(strip, 3);
    }
    return strip;
}

QImage ShadowCorner(qreal ratio, Corner corner) {
    // Each pixel takes the strength of the side it faces, blended by its angle around the sheet's
    // corner, so the corner meets both neighbouring strips without a seam.
    const bool right = corner == Corner::kTopRight || corner == Corner::kBottomRight;
    const bool bottom = corner == Corner::kBottomLeft || corner == Corner::kBottomRight;
    const double horizontalPeak = right ? 150 : 50;  // the side strip left or right of the sheet
    const double verticalPeak = bottom ? 150 : 50;   // the strip above or below it
    QImage image = Blank(kShadowWidth, kShadowWidth, ratio);
    const double scale = 1.0 / ratio;
    for (int py = 0; py < image.height(); ++py) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < image.width(); ++px) {
            // Distance from the sheet's corner, which lies on the image's inner corner.
            const double lx = (px + 0.5) * scale, ly = (py + 0.5) * scale;
            const double dx = right ? lx : kShadowWidth - lx;
            const double dy = bottom ? ly : kShadowWidth - ly;
            const double t = std::min(1.0, std::hypot(dx, dy) / kShadowWidth);
            const double towardsVertical = std::atan2(dy, dx) / (std::numbers::pi / 2);
            const double peak = horizontalPeak + (verticalPeak - horizontalPeak) * towardsVertical;
            const int alpha = static_cast<int>(peak * (1 - t) * (1 - t));
            row[px] = qRgba(0, 0, 0, alpha);  // black, so premultiplied and plain agree
        }
    }
    return image;
}

QImage ArrowHead(qreal ratio, Side pointsTo) {
    // Drawn pointing left with its tip on the left edge's centre, then turned.
    QImage arrow = Blank(kArrowSize, kArrowSize, ratio);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath head;
    head.moveTo(0.5, 8);
    head.lineTo(11, 3.5);
    head.lineTo(9, 8);
    head.lineTo(11, 12.5);
    head.closeSubpath();
    painter.setPen(QPen(QColor(40, 26, 14, 160), 1.2));
    painter.setBrush(QColor(246, 240, 226));
    painter.drawPath(head);
    painter.fillRect(QRectF(9, 7.5, kArrowSize - 9, 1), QColor(246, 240, 226));
    painter.end();
    switch (pointsTo) {
        case Side::kLeft: return arrow;
        case Side::kTop: return Turned(arrow, 1);
        case Side::kRight: return Turned(arrow, 2);
        case Side::kBottom: return Turned(arrow, 3);
    }
    return arrow;
}

QImage HandleSquare(qreal ratio, bool hot) {
    QImage square = Blank(kHandleArtSize, kHandleArtSize, ratio);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, kHandleArtSize);
    if (hot) {
        face.setColorAt(0, QColor(255, 214, 120));
        face.setColorAt(1, QColor(232, 128, 24));
    } else {
        face.setColorAt(0, QColor(252, 252, 250));
        face.setColorAt(1, QColor(196, 200, 208));
    }
    painter.setPen(QPen(hot ? QColor(140, 60, 0) : QColor(60, 66, 80), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(1.5, 1.5, kHandleArtSize - 3, kHandleArtSize - 3), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hot ? QColor(120, 50, 0, 200) : QColor(60, 66, 80, 160));
    painter.drawEllipse(QPointF(kHandleArtSize / 2.0, kHandleArtSize / 2.0), 2, 2);
    painter.end();
    return square;
}

ArtSet::ArtSet(qreal pixelRatio) : ratio(pixelRatio) {
    desk = DeskTile(ratio);
    for (int i = 0; i < 8; ++i) {
        rulerTop[i] = RulerTile(ratio, false, i);
        rulerRight[i] = RulerTile(ratio, true, i);
    }
    for (int side = 0; side < 4; ++side) {
        shadow[side] = ShadowStrip(ratio, static_cast<Side>(side));
        arrow[side] = ArrowHead(ratio, static_cast<Side>(side));
        corner[side] = ShadowCorner(ratio, static_cast<Corner>(side));
    }
    handle = HandleSquare(ratio, false);
    hotHandle = HandleSquare(ratio, true);
}

}  // namespace snapshot::art
