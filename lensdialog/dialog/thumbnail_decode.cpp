/*
 * Makes the file browser's thumbnails. A JPEG is read already reduced by the JPEG reader, any
 * other picture is loaded whole, and both go through ReduceToFit. ReduceToFit box-averages a
 * 24-bit bottom-up section into an RGB32 image that fits a side × side square. GenericPictureIcon
 * draws a framed sun over hills at any size.
 */
#include "thumbnail_decode.h"

#include "files/jpeg_reader.h"
#include "files/picture_file_type.h"
#include "picture/bitmap.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace corvato {
namespace {

// Adds the pixels of one section row (blue, green, red) into the sums of the output columns, each
// output column taking the source columns [x0, x1) that `firstColumn` gives it.
void AddRow(const std::uint8_t* row, const std::vector<int>& firstColumn, std::vector<std::uint32_t>& sums) {
    // firstColumn holds one more entry than there are output columns. The sums build up over
    // several rows, so the caller zeroes them once per output row.
    const std::size_t columns = firstColumn.size() - 1;
    for (std::size_t out = 0; out < columns; ++out) {
        std::uint32_t b = 0, g = 0, r = 0;
        for (int x = firstColumn[out]; x < firstColumn[out + 1]; ++x) {
            b += row[3 * x];
            g += row[3 * x + 1];
            r += row[3 * x + 2];
        }
        sums[3 * out] += b;
        sums[3 * out + 1] += g;
        sums[3 * out + 2] += r;
    }
}

// Where each of `outputs` equal parts of `inputs` begins, and the end.
std::vector<int> PartStarts(int inputs, int outputs) {
    // Boundaries are i·inputs/outputs computed in 64 bits. Example: inputs 10 and outputs 4 give
    // 0, 2, 5, 7, 10, so the parts are 2, 3, 2 and 3 wide.
    std::vector<int> starts(static_cast<std::size_t>(outputs) + 1);
    for (int i = 0; i <= outputs; ++i)
        starts[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<std::int64_t>(i) * inputs / outputs);
    return starts;
}

QImage DecodeJpeg(const QByteArray& name, int side) {
    DecodedPicture decoded{};
    // A nonzero return from the reader means failure; the section and the comment buffer it
    // allocated are freed after the copy.
    if (ReadJpegFileReduced(name.constData(), side, &decoded) != 0) return {};
    QImage image = ReduceToFit(decoded.handle, side);
    DeleteDibSection(decoded.handle);
    std::free(decoded.comment);
    return image;
}

QImage DecodeOther(const QByteArray& name, int side) {
    // Adopt releases the loaded bitmap on return, after ReduceToFit has copied out of its section.
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(name.constData()));
    if (!picture) return {};
    return ReduceToFit(picture->GetHandle(), side);
}

}  // namespace

QImage ReduceToFit(HBITMAP section, int side) {
    // Anything but a 24-bit section with positive width and height gives a null image.
    if (section == nullptr || side <= 0 || section->header.bV4BitCount != 24) return {};
    const int width = section->header.bV4Width;
    const int height = section->header.bV4Height;  // bottom-up: positive
    if (width <= 0 || height <= 0) return {};
    // Each side is capped at `side`, then the other side is recomputed from the capped one with
    // rounding, never below 1 and never enlarged. Example: 4000 × 3000 at 160 gives 160 × 120, and
    // 100 × 3000 gives 5 × 160.
    int outWidth = std::min(width, side), outHeight = std::min(height, side);
    if (width >= height)
        outHeight = std::max(1, static_cast<int>((static_cast<std::int64_t>(height) * outWidth + width / 2) / width));
    else
        outWidth = std::max(1, static_cast<int>((static_cast<std::int64_t>(width) * outHeight + height / 2) / height));
    QImage image(outWidth, outHeight, QImage::Format_RGB32);
    if (image.isNull()) return {};
    const std::vector<int> columns = PartStarts(width, outWidth);
    const std::vector<int> rows = PartStarts(height, outHeight);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(outWidth) * 3);
    for (int out = 0; out < outHeight; ++out) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int top = rows[static_cast<std::size_t>(out)], bottom = rows[static_cast<std::size_t>(out) + 1];
        // Output row 0 is the top of the picture, but the section stores its rows bottom-up.
        for (int y = top; y < bottom; ++y) AddRow(DibRow(section, height - 1 - y), columns, sums);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(out));
        for (int x = 0; x < outWidth; ++x) {
            // Each output pixel averages count source pixels, rounded to nearest. count is at
            // least 1 because the output sides never exceed the input sides.
            const std::uint32_t count = static_cast<std::uint32_t>(
                (columns[static_cast<std::size_t>(x) + 1] - columns[static_cast<std::size_t>(x)]) * (bottom - top));
            const std::uint32_t* sum = &sums[3 * static_cast<std::size_t>(x)];
            // qRgb takes red first, so the blue-first sums are read back in reverse order.
            line[x] = qRgb(static_cast<int>((sum[2] + count / 2) / count), static_cast<int>((sum[1] + count / 2) / count),
                           static_cast<int>((sum[0] + count / 2) / count));
        }
    }
    return image;
}

QImage DecodeThumbnail(const QString& path, int side) {
    if (path.isEmpty() || side <= 0) return {};
    // Gives the path in the file system's 8-bit encoding for the readers that take a C string.
    const QByteArray name = QFile::encodeName(path);
    if (PictureFileTypeOf(name.constData()) == PictureFileType::kJpeg) return DecodeJpeg(name, side);
    return DecodeOther(name, side);
}

QImage GenericPictureIcon(int side) {
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything scales with side: a 12% margin, with the frame starting 1.6 margins from the top
    // and ending 1.6 from the bottom. Example: side 100 gives the frame (12, 19.2, 76, 61.6).
    const qreal margin = side * 0.12;
    const QRectF frame(margin, margin * 1.6, side - 2 * margin, side - 3.2 * margin);
    painter.setPen(QPen(QColor(110, 110, 110), qMax<qreal>(1.0, side / 40.0)));
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRect(frame);
    // A sun over two hills: a picture, without saying which.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 170, 60));
    // The sun's radius is 18% of the frame height; its center sits two radii in from the frame's
    // top-right corner.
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
