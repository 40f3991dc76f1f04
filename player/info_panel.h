// The information panel: the view's direction and fields of view, the drawing quality and the frame
// rate as text, and a compass of the panorama's range and the view, blended half-transparently onto
// the frame's bottom-right corner. Drawn by the worker thread into a picture of its own.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>

class Bitmap24;

struct InfoValues {
    double azimuth = 0;
    double elevation = 0;
    double horizontalFieldOfView = 0;
    double verticalFieldOfView = 0;
    QString qualityName;
    int rate = 0;
    // The panorama's horizontal range.
    double angleRight = 0;
    double angleLeft = 0;
    // The little-planet mode: `azimuth` is the azimuth at the top of the picture and `planetZoom`
    // the horizon's radius as a fraction of the half-diagonal; the fields of view are not shown.
    bool planet = false;
    double planetZoom = 0;
};

// An angle in degrees rounded to hundredths, floor(x · 18000 / π + 0.5) · 0.01, printed "%7.2f".
QString DegreesText(double radians);
// The panel's text: each "%s" of `format` in turn takes the azimuth, elevation, horizontal and
// vertical field of view, the quality name and the rate; in the little-planet mode the azimuth at
// the top, the zoom ("%.3f"), the quality name and the rate.
QString FormatInfoText(const QString& format, const InfoValues& values);

// dst = (src · alpha + dst · (255 − alpha)) / 255, rounded, for `count` pixels of a 24-bit
// blue-green-red row and a row of 0xAARRGGBB source pixels.
void BlendRowConstantAlpha(std::uint8_t* destination, const std::uint32_t* source, int count, int alpha);

class InfoPanel {
public:
    static constexpr int kWidth = 192;
    static constexpr int kHeight = 64;
    static constexpr int kRightMargin = 200;   // the panel's left edge lies this far from the right
    static constexpr int kBottomMargin = 72;   // and its top this far from the bottom
    static constexpr int kOpacity = 128;

    // Needs a QGuiApplication (for the font); may then be used on any one thread.
    // `planetFormat` is the text of the little-planet mode.
    explicit InfoPanel(const QString& format, const QString& planetFormat = QString());

    void Draw(const InfoValues& values);
    const QImage& Image() const { return image_; }
    // Blends the panel onto `frame` at (width − 200, height − 72) from the top-left, clipped.
    void BlendInto(Bitmap24& frame) const;

private:
    void DrawCompass(QPainter& painter, const InfoValues& values);

    QString format_;
    QString planetFormat_;
    QFont font_;
    QImage image_;
};
