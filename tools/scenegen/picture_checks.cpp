/*
 * Measures rendered pictures and writes them as BMP files, reading each pixel as blue, green, red
 * bytes through GetRows. Psnr compares two pictures of equal size, optionally only where a
 * row-major mask is set. FindColour finds the weighted centroid of a colour in a column window
 * that wraps around the panorama. FindHorizonRow finds the row where luminance crosses from the
 * far ground to the hill base. WriteBmpFile stores an uncompressed 24-bit bottom-up BMP.
 */
#include "picture_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Luminance with the ITU-R BT.601 weights, arguments in blue, green, red order.
double Luminance(double b, double g, double r) { return 0.114 * b + 0.587 * g + 0.299 * r; }

// Stores the low `bytes` bytes of v least significant first, as BMP headers require.
void PutLe(std::uint8_t* p, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

double Psnr(const Bitmap24& a, const Bitmap24& b, const std::vector<bool>* mask) {
    const int w = a.Width(), h = a.Height();
    // NaN marks a size mismatch or an empty picture; a mask, when given, needs width × height
    // entries in row-major order.
    if (w != b.Width() || h != b.Height() || w <= 0 || h <= 0) return std::numeric_limits<double>::quiet_NaN();
    double sum = 0;
    long long n = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* pa = a.GetRows()[y];
        const std::uint8_t* pb = b.GetRows()[y];
        for (int x = 0; x < w; ++x) {
            if (mask && !(*mask)[static_cast<std::size_t>(y) * w + x]) continue;
            for (int ch = 0; ch < 3; ++ch) {
                const double d = double(pa[x * 3 + ch]) - pb[x * 3 + ch];
                sum += d * d;
            }
            n += 3;
        }
    }
    // NaN when the mask leaves no pixel, infinity when every compared channel matches; a mean
    // squared error of 1 gives 10·log10(65025) ≈ 48.1 dB.
    if (n == 0) return std::numeric_limits<double>::quiet_NaN();
    if (sum == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 / (sum / n));
}

Centroid FindColour(const Bitmap24& picture, SceneColour colour, int tolerance, double expectedColumn,
                    int halfWindow, int rowBegin, int rowEnd) {
    const int w = picture.Width();
    Centroid result;
    double sumColumn = 0, sumRow = 0, sumWeight = 0;
    // The window spans 2·halfWindow + 1 columns centred on the rounded expected column.
    const long first = std::lround(expectedColumn) - halfWindow;
    rowBegin = std::max(rowBegin, 0);
    rowEnd = std::min(rowEnd, picture.Height());
    for (int y = rowBegin; y < rowEnd; ++y) {
        const std::uint8_t* row = picture.GetRows()[y];
        for (long c = first; c <= first + 2 * halfWindow; ++c) {
            // Columns wrap modulo the width for reading, but the unwrapped c enters the centroid,
            // so a colour straddling the seam gives a column just outside [0, width) rather than
            // an average of both ends.
            const long x = ((c % w) + w) % w;
            const std::uint8_t* p = row + x * 3;
            // Distance is the largest channel difference; a tolerance of 0 or less accepts no
            // pixel, so the weight never divides by zero.
            const int distance = std::max({std::abs(p[0] - int(colour.blue)), std::abs(p[1] - int(colour.green)),
                                           std::abs(p[2] - int(colour.red))});
            if (distance >= tolerance) continue;
            // Weights fall linearly with the distance, so that a pixel half covered by the colour
            // counts about half whatever the blur of the picture.
            const double weight = 1.0 - double(distance) / tolerance;
            // With tolerance 40, a distance of 10 weighs 1 − 10/40 = 0.75.
            sumColumn += c * weight;
            sumRow += y * weight;
            sumWeight += weight;
            // count includes every accepted pixel, whatever its weight.
            ++result.count;
        }
    }
    // With no match, column and row keep the defaults of Centroid.
    if (sumWeight > 0) {
        result.column = sumColumn / sumWeight;
        result.row = sumRow / sumWeight;
    }
    return result;
}

double FindHorizonRow(const Bitmap24& picture, const std::vector<int>& columns, int rowBegin, int rowEnd) {
    const SceneColour g = FarGroundColour(), hill = HillBaseColour();
    // Threshold halfway between the luminances of the far ground and the hill base.
    const double middle = (Luminance(g.blue, g.green, g.red) + Luminance(hill.blue, hill.green, hill.red)) / 2;
    rowBegin = std::max(rowBegin, 0);
    rowEnd = std::min(rowEnd, picture.Height());
    if (columns.empty()) return std::numeric_limits<double>::quiet_NaN();
    double previous = 0;
    for (int y = rowBegin; y < rowEnd; ++y) {
        double sum = 0;
        for (int x : columns) {
            const std::uint8_t* p = picture.GetRows()[y] + x * 3;
            sum += Luminance(p[0], p[1], p[2]);
        }
        const double mean = sum / columns.size();
        // Rows are scanned in increasing order and the first rise across the threshold is
        // interpolated: previous 80, mean 120 and middle 100 at y = 10 give 9.5.
        if (y > rowBegin && previous < middle && mean >= middle)
            return y - 1 + (middle - previous) / (mean - previous);
        previous = mean;
    }
    // NaN when no pair of rows rises across the threshold.
    return std::numeric_limits<double>::quiet_NaN();
}

bool WriteBmpFile(const Bitmap24& picture, const std::string& path) {
    const int w = picture.Width(), h = picture.Height();
    if (w <= 0 || h <= 0 || picture.GetRows() == nullptr) return false;
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16.
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    const std::size_t imageSize = stride * h;
    // The file size field is 32 bits wide and includes the 54-byte header.
    if (imageSize > 0xFFFFFFFFu - 54) return false;
    // A 14-byte file header and a 40-byte info header; fields left at zero mean no compression and
    // no stated resolution.
    std::uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLe(header + 2, static_cast<std::uint32_t>(54 + imageSize), 4);
    PutLe(header + 10, 54, 4);
    PutLe(header + 14, 40, 4);
    PutLe(header + 18, static_cast<std::uint32_t>(w), 4);
    // A positive height makes the file bottom-up, so memory row 0 becomes the bottom line of the
    // image.
    PutLe(header + 22, static_cast<std::uint32_t>(h), 4);
    PutLe(header + 26, 1, 2);
    PutLe(header + 28, 24, 2);
    PutLe(header + 34, static_cast<std::uint32_t>(imageSize), 4);
    // The deleter closes the file on every early return, leaving the partial file behind.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    if (std::fwrite(header, 1, sizeof header, file.get()) != sizeof header) return false;
    // Padding bytes stay zero because each copy fills only the first w·3 bytes.
    std::vector<std::uint8_t> line(stride, 0);
    for (int y = 0; y < h; ++y) {
        std::memcpy(line.data(), picture.GetRows()[y], static_cast<std::size_t>(w) * 3);
        if (std::fwrite(line.data(), 1, stride, file.get()) != stride) return false;
    }
    // Releasing and closing explicitly lets a failure to flush buffered data be reported, which
    // the deleter would ignore.
    return std::fclose(file.release()) == 0;
}
