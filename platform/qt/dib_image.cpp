/*
 * Wraps 24- and 32-bit pictures as QImages over their own memory, paints them flipped, and copies
 * between pictures and QImages with the rows turned. The views depend on the picture's buffer and
 * stride. Copies into a QImage reuse the target when it fits, and copies into a picture let Qt
 * convert the image first and then lay its rows in reverse.
 */
#include "dib_image.h"

#include "picture/bitmap.h"

#include <QPainter>
#include <QPoint>
#include <QTransform>

#include <cstring>

QImage MemoryOrderImage(Bitmap24& picture) {
    if (picture.GetBits() == nullptr) return QImage();
    // QImage does not own this buffer. Passing the stride keeps each row's padding out of the
    // pixels, and the image must not outlive the pixels.
    return QImage(picture.GetBits(), picture.Width(), picture.Height(), static_cast<qsizetype>(picture.Stride()),
                  QImage::Format_BGR888);
}

QImage MemoryOrderImage(const Bitmap24& picture) {
    if (picture.GetBits() == nullptr) return QImage();
    // Through a const pointer Qt picks its read-only constructor, which makes a deep copy rather
    // than writing into the picture when the image is modified.
    const uchar* bits = picture.GetBits();
    return QImage(bits, picture.Width(), picture.Height(), static_cast<qsizetype>(picture.Stride()),
                  QImage::Format_BGR888);
}

QImage MemoryOrderImage(Bitmap32& picture) {
    if (picture.GetBits() == nullptr) return QImage();
    return QImage(picture.GetBits(), picture.Width(), picture.Height(), static_cast<qsizetype>(picture.Stride()),
                  QImage::Format_ARGB32);
}

void PaintBottomUp(QPainter& painter, const QPoint& topLeft, const Bitmap24& picture) {
    const QImage view = MemoryOrderImage(picture);
    if (view.isNull()) return;
    painter.save();
    // Mirror about the picture's horizontal middle: memory row 0 lands on the bottom line.
    painter.translate(topLeft.x(), topLeft.y() + picture.Height());
    painter.scale(1, -1);
    painter.drawImage(QPoint(0, 0), view);
    painter.restore();
}

void CopyTopDownRgb32(const std::uint8_t* bits, int width, int height, std::size_t stride, QImage& image) {
    if (bits == nullptr || width <= 0 || height <= 0) {
        image = QImage();
        return;
    }
    if (image.width() != width || image.height() != height || image.format() != QImage::Format_RGB32)
        image = QImage(width, height, QImage::Format_RGB32);
    if (image.isNull()) return;
    for (int y = 0; y < height; ++y) {
        // Image row y reads memory row height − 1 − y: with height 3, row 0 takes memory row 2.
        const std::uint8_t* source = bits + static_cast<std::size_t>(height - 1 - y) * stride;
        auto* target = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, source += 3)
            target[x] = 0xFF000000u | (std::uint32_t{source[2]} << 16) | (std::uint32_t{source[1]} << 8) | source[0];
    }
}

void CopyTopDownRgb32(const Bitmap24& picture, QImage& image) {
    CopyTopDownRgb32(picture.GetBits(), picture.Width(), picture.Height(), picture.Stride(), image);
}

namespace {

// Copies the rows of `image` (converted to `format`, whose pixels have `bytes` bytes in our order)
// into the picture, turning them.
void CopyRowsBottomUp(const QImage& image, QImage::Format format, int bytes, DibPicture& picture) {
    const QImage source = image.convertToFormat(format);
    const int height = picture.Height();
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width()) * bytes;
    std::uint8_t* const* rows = picture.GetRows();
    // Only width × bytes are copied per row, so a difference between the strides of the source and
    // the picture does not matter.
    for (int y = 0; y < height; ++y) std::memcpy(rows[height - 1 - y], source.constScanLine(y), rowBytes);
}

}  // namespace

Bitmap24* Bitmap24FromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    Bitmap24* picture = CreateBitmap24();
    if (picture == nullptr) return nullptr;
    if (!picture->Create(image.width(), image.height())) {
        picture->Release();
        return nullptr;
    }
    CopyRowsBottomUp(image, QImage::Format_BGR888, 3, *picture);
    return picture;
}

Bitmap32* Bitmap32FromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    Bitmap32* picture = CreateBitmap32();
    if (picture == nullptr) return nullptr;
    if (!picture->Create(image.width(), image.height())) {
        picture->Release();
        return nullptr;
    }
    CopyRowsBottomUp(image, QImage::Format_ARGB32, 4, *picture);
    return picture;
}
