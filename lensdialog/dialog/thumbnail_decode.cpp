#include "thumbnail_decode.h"

#include "files/jpeg_reader.h"
#include "files/picture_file_type.h"
#include "picture/bitmap.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>
#include <cstring>

namespace corvato {
namespace {

// Sections are bottom-up rows of blue, green, red; QImage wants them from the top.
QImage ImageOfSection(HBITMAP section) {
    const int width = section->header.bV4Width;
    const int height = section->header.bV4Height;
    if (width <= 0 || height <= 0 || section->header.bV4BitCount != 24) return {};
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull()) return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), DibRow(section, height - 1 - y), static_cast<std::size_t>(width) * 3);
    return image;
}

QImage FitInto(const QImage& image, int side) {
    if (image.isNull()) return {};
    QImage fitted = image.width() <= side && image.height() <= side
                        ? image
                        : image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return fitted.convertToFormat(QImage::Format_RGB32);
}

QImage DecodeJpeg(const QByteArray& name, int side) {
    DecodedPicture decoded{};
    if (ReadJpegFileReduced(name.constData(), side, &decoded) != 0) return {};
    QImage image = ImageOfSection(decoded.handle);
    DeleteDibSection(decoded.handle);
    std::free(decoded.comment);
    return FitInto(image, side);
}

QImage DecodeOther(const QByteArray& name, int side) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(name.constData()));
    if (!picture) return {};
    return FitInto(ImageOfSection(picture->GetHandle()), side);
}

}  // namespace

QImage DecodeThumbnail(const QString& path, int side) {
    if (path.isEmpty() || side <= 0) return {};
    const QByteArray name = QFile::encodeName(path);
    if (PictureFileTypeOf(name.constData()) == PictureFileType::kJpeg) return DecodeJpeg(name, side);
    return DecodeOther(name, side);
}

QImage GenericPictureIcon(int side) {
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = side * 0.12;
    const QRectF frame(margin, margin * 1.6, side - 2 * margin, side - 3.2 * margin);
    painter.setPen(QPen(QColor(110, 110, 110), qMax<qreal>(1.0, side / 40.0)));
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRect(frame);
    // A sun over two hills: a picture, without saying which.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 170, 60));
    const qreal sun = frame.height() * 0.18;
    painter.drawEllipse(QPointF(frame.right() - 2 * sun, frame.top() + 2 * sun), sun, sun);
    QPainterPath hills;
    hills.moveTo(frame.left(), frame.bottom());
    hills.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.55, frame.top() + frame.height() * 0.7);
    hills.lineTo(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.55);
    hills.lineTo(frame.right(), frame.bottom());
    hills.closeSubpath();
    painter.setBrush(QColor(120, 150, 120));
    painter.drawPath(hills);
    return icon;
}

}  // namespace corvato
