// The desktop icons: the SVG must be a picture a desktop can read, and the small PNG sizes must still
// show the picture on a transparent ground.
#include "app_icon.h"

#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using oskerra::AppIcon;

TEST(AppIcon, TheSvgIsWellFormedAndDrawsOnTheIconSquare) {
    for (const AppIcon icon : {AppIcon::kOskerra, AppIcon::kViewer}) {
        SCOPED_TRACE(oskerra::AppIconName(icon).toStdString());
        QXmlStreamReader xml(oskerra::AppIconSvg(icon));
        int elements = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (elements++ == 0) {
                EXPECT_EQ(xml.name(), QStringLiteral("svg"));
                EXPECT_EQ(xml.attributes().value("viewBox"), QStringLiteral("0 0 256 256"));
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(elements, 1 + static_cast<int>(oskerra::AppIconShapes(icon).size()));
    }
}

TEST(AppIcon, EverySizeShowsThePictureWithTransparentCorners) {
    for (const AppIcon icon : {AppIcon::kOskerra, AppIcon::kViewer})
        for (const int size : {16, 48, 256}) {
            SCOPED_TRACE(oskerra::AppIconName(icon).toStdString() + " at " + std::to_string(size));
            const QImage image = oskerra::RenderAppIcon(icon, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0);
            EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
            // More than the tile's one colour: the picture on it is there at every size.
            QSet<QRgb> colours;
            for (int y = size / 4; y < size * 3 / 4; ++y)
                for (int x = size / 4; x < size * 3 / 4; ++x) colours.insert(image.pixel(x, y));
            EXPECT_GE(colours.size(), 3);
        }
}

}  // namespace
