// Pictures and folders for the file browser's tests: JPEG files written by the engine's own writer.
#pragma once

#include "files/jpeg_writer.h"
#include "picture/bitmap.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>

// Readable failure messages. Internal linkage: other test files may print QString their own way.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace browser_test {

// Gradients, hard-edged blocks and noise: decodes like a photograph, neither flat nor pure noise.
inline Ref<Bitmap24> PhotoLike(int width, int height, unsigned seed) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || picture->Create(width, height) != 1) return {};
    std::minstd_rand rng(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->GetRows()[height - 1 - y];
        for (int x = 0; x < width; ++x) {
            int r = 40 + 180 * x / width, g = 60 + 150 * y / height, b = 200 - 120 * (x + y) / (width + height);
            if ((x * 16 / width + y * 12 / height + static_cast<int>(seed)) % 3 == 0) r = 255 - r, b = 255 - b;
            const int n = static_cast<int>(rng() % 33) - 16;  // sensor noise: a camera file's size, not a drawing's
            row[3 * x] = static_cast<std::uint8_t>(std::clamp(b + n, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g + n, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r + n, 0, 255));
        }
    }
    return picture;
}

// The JPEG bytes of a photograph-like picture.
inline QByteArray JpegBytes(int width, int height, unsigned seed = 1) {
    const Ref<Bitmap24> picture = PhotoLike(width, height, seed);
    if (!picture) return {};
    std::uint32_t length = 0;
    std::uint8_t* data = picture->EncodeJpegToMemory(length);
    if (data == nullptr) return {};
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    std::free(data);
    return bytes;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace browser_test
