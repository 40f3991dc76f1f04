#include "info_panel.h"

#include "picture/bitmap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

// The compass square and its pie ellipse.
constexpr int kCompassCentreX = 160;
constexpr int kCompassCentreY = 32;
constexpr int kCompassRadius = 32;
const QRect kPieEllipse(130, 2, 60, 60);
const QRect kTextRect(2, 2, 124, 60);
constexpr int kLineStep = 12;  // five lines in the text rectangle

// The angle (Qt's 1/16 degrees, counter-clockwise from 3 o'clock) of the radial through `point`, a
// point whose coordinates were truncated as the pie's end points are.
int RadialAngle(double x, double y) {
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    const double angle = std::atan2(-(py - kCompassCentreY), px - kCompassCentreX);
    return static_cast<int>(std::lround(angle * 180 / kPi * 16));
}

// Counter-clockwise span from one radial to the other. Equal radials make a whole circle, or, for
// a narrow view whose end points fell together when truncated, a sliver.
int CounterClockwiseSpan(int from, int to, bool equalIsWhole = true) {
    int span = (to - from) % (360 * 16);
    if (span < 0) span += 360 * 16;
    if (span == 0) span = equalIsWhole ? 360 * 16 : 16;
    return span;
}

}  // namespace

QString DegreesText(double radians) {
    const double degrees = std::floor(radians * 18000 / kPi + 0.5) * 0.01;
    // QString::asprintf formats as the C locale does, whatever locale the process has.
    return QString::asprintf("%7.2f", degrees);
}

QString FormatInfoText(const QString& format, const InfoValues& values) {
    QStringList arguments;
    if (values.planet) {
        arguments = {DegreesText(values.azimuth), QString::asprintf("%.3f", values.planetZoom), values.qualityName,
                     QString::asprintf("%d", values.rate)};
    } else {
        arguments = {DegreesText(values.azimuth),           DegreesText(values.elevation),
                     DegreesText(values.horizontalFieldOfView), DegreesText(values.verticalFieldOfView),
                     values.qualityName,                    QString::asprintf("%d", values.rate)};
    }
    QString text;
    std::size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            if (next < static_cast<std::size_t>(arguments.size())) text += arguments[static_cast<qsizetype>(next++)];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

void BlendRowConstantAlpha(std::uint8_t* destination, const std::uint32_t* source, int count, int alpha) {
    const int keep = 255 - alpha;
    for (int x = 0; x < count; ++x, destination += 3) {
        const std::uint32_t s = source[x];
        const int blue = static_cast<int>(s & 0xFF);
        const int green = static_cast<int>((s >> 8) & 0xFF);
        const int red = static_cast<int>((s >> 16) & 0xFF);
        destination[0] = static_cast<std::uint8_t>((blue * alpha + destination[0] * keep + 127) / 255);
        destination[1] = static_cast<std::uint8_t>((green * alpha + destination[1] * keep + 127) / 255);
        destination[2] = static_cast<std::uint8_t>((red * alpha + destination[2] * keep + 127) / 255);
    }
}

InfoPanel::InfoPanel(const QString& format, const QString& planetFormat)
    : format_(format), planetFormat_(planetFormat), image_(kWidth, kHeight, QImage::Format_RGB32) {
    font_.setPixelSize(10);
    font_.setHintingPreference(QFont::PreferFullHinting);
}

void InfoPanel::Draw(const InfoValues& values) {
    image_.fill(QColor(192, 192, 192));
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(Qt::black);
    // Lines at a fixed step: the fonts that carry Japanese have tall line spacing, and five lines
    // must fit the 60-pixel text rectangle.
    const QStringList lines = FormatInfoText(values.planet ? planetFormat_ : format_, values).split(u'\n');
    const QFontMetrics metrics(font_);
    painter.setClipRect(kTextRect);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(kTextRect.left(), kTextRect.top() + i * kLineStep + metrics.ascent(), lines[i]);
    painter.setClipping(false);
    DrawCompass(painter, values);
}

void InfoPanel::DrawCompass(QPainter& painter, const InfoValues& values) {
    painter.setRenderHint(QPainter::Antialiasing);
    const double cx = kCompassCentreX;
    const double cy = kCompassCentreY;
    const double r = kCompassRadius;

    // The panorama's range, from its right edge counter-clockwise to its left edge.
    const int rangeFrom = RadialAngle(cx - r * std::sin(values.angleRight), cy - r * std::cos(values.angleRight));
    const int rangeTo = RadialAngle(cx - r * std::sin(values.angleLeft), cy - r * std::cos(values.angleLeft));
    const QColor grey(160, 160, 160);
    painter.setPen(grey);
    painter.setBrush(grey);
    painter.drawPie(kPieEllipse, rangeFrom, CounterClockwiseSpan(rangeFrom, rangeTo));

    // The view: half the horizontal field of view either side of the azimuth (north is up).
    const double t = values.azimuth + kHalfPi;
    const double o = std::min(values.horizontalFieldOfView / 2, kTwoPi / 2);
    const int viewFrom = RadialAngle(cx + r * std::cos(t - o), cy - r * std::sin(t - o));
    const int viewTo = RadialAngle(cx + r * std::cos(t + o), cy - r * std::sin(t + o));
    painter.setPen(Qt::black);
    painter.setBrush(QColor(255, 255, 0));
    painter.drawPie(kPieEllipse, viewFrom, CounterClockwiseSpan(viewFrom, viewTo, o >= kHalfPi));
}

void InfoPanel::BlendInto(Bitmap24& frame) const {
    const int frameWidth = frame.Width();
    const int frameHeight = frame.Height();
    const int left = frameWidth - kRightMargin;
    const int top = frameHeight - kBottomMargin;
    const int x0 = std::max(left, 0);
    const int x1 = std::min(left + kWidth, frameWidth);
    if (x1 <= x0) return;
    std::uint8_t* const* rows = frame.GetRows();
    for (int y = 0; y < kHeight; ++y) {
        const int frameY = top + y;
        if (frameY < 0 || frameY >= frameHeight) continue;
        // Frame rows are bottom-up: the row `frameY` from the top is memory row height − 1 − frameY.
        std::uint8_t* destination = rows[frameHeight - 1 - frameY] + static_cast<std::size_t>(x0) * 3;
        const auto* source = reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y)) + (x0 - left);
        BlendRowConstantAlpha(destination, source, x1 - x0, kOpacity);
    }
}
