// Reducing a decoded picture to thumbnail size: shape kept, the picture the right way up, each pixel
// the average of the block it covers.
#include "picture/bitmap.h"
#include "thumbnail_decode.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <string>

namespace {

// Quadrants from the top left, clockwise: red, green, white, blue.
QRgb QuadrantColour(int x, int y, int width, int height) {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    if (!bottom) return right ? qRgb(0, 200, 0) : qRgb(200, 0, 0);
    return right ? qRgb(255, 255, 255) : qRgb(0, 0, 200);
}

Ref<Bitmap24> Quadrants(int width, int height) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(picture->Create(width, height), 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->GetRows()[height - 1 - y];  // memory row 0 is the bottom line
        for (int x = 0; x < width; ++x) {
            const QRgb colour = QuadrantColour(x, y, width, height);
            row[3 * x] = static_cast<std::uint8_t>(qBlue(colour));
            row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(colour));
            row[3 * x + 2] = static_cast<std::uint8_t>(qRed(colour));
        }
    }
    return picture;
}

TEST(BrowserThumbnailReduce, KeepsShapeAndOrientationAndAveragesBlocks) {
    struct Case { int width, height, side; QSize size; };
    const Case cases[] = {
        {320, 200, 160, {160, 100}},  // whole blocks of 2 × 2
        {4000, 3000, 160, {160, 120}},
        {300, 400, 160, {120, 160}},  // taller than wide
        {100, 60, 160, {100, 60}},    // smaller: kept as it is
        {1000, 10, 160, {160, 2}},    // a strip keeps at least its shape's rows
        {7, 3000, 160, {1, 160}},     // never thinner than a pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Ref<Bitmap24> picture = Quadrants(c.width, c.height);
        const QImage image = corvato::ReduceToFit(picture->GetHandle(), c.side);
        ASSERT_EQ(image.size(), c.size);
        // The corners lie inside one quadrant each, whatever the blocks.
        const int w = image.width(), h = image.height();
        if (w < 2 || h < 2) continue;
        EXPECT_EQ(image.pixel(0, 0), QuadrantColour(0, 0, 2, 2));
        EXPECT_EQ(image.pixel(w - 1, 0), QuadrantColour(1, 0, 2, 2));
        EXPECT_EQ(image.pixel(0, h - 1), QuadrantColour(0, 1, 2, 2));
        EXPECT_EQ(image.pixel(w - 1, h - 1), QuadrantColour(1, 1, 2, 2));
    }
}

TEST(BrowserThumbnailReduce, APixelIsTheRoundedAverageOfItsBlock) {
    // Columns alternate black and 255: every 2 × 1 block averages to 127.5, rounded up.
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(picture->Create(320, 4), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 320; ++x)
            for (int c = 0; c < 3; ++c) picture->GetRows()[y][3 * x + c] = x % 2 == 0 ? 0 : 255;
    const QImage image = corvato::ReduceToFit(picture->GetHandle(), 160);
    ASSERT_EQ(image.size(), QSize(160, 2));
    for (int x = 0; x < 160; ++x) ASSERT_EQ(image.pixel(x, 1), qRgb(128, 128, 128)) << x;
}

TEST(BrowserThumbnailReduce, RefusesWhatIsNotAPicture) {
    EXPECT_TRUE(corvato::ReduceToFit(nullptr, 160).isNull());
    const Ref<Bitmap24> picture = Quadrants(8, 8);
    EXPECT_TRUE(corvato::ReduceToFit(picture->GetHandle(), 0).isNull());
    auto wide = Ref<Bitmap32>::Adopt(CreateBitmap32());
    ASSERT_EQ(wide->Create(8, 8), 1);
    EXPECT_TRUE(corvato::ReduceToFit(wide->GetHandle(), 160).isNull());
}

}  // namespace
