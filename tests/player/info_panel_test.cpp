/*
 * Checks the drawing helpers behind the player's overlays: degree text and the filled information
 * format, the information panel's blend into a bottom-up 24-bit frame and its compass, the button
 * strip's layout, hit testing, message lookup and pictures, and the round pole overlay. Each test
 * builds its object directly and reads back pixels or strings, with no player or worker thread.
 * Panel pixels are read from `InfoPanel::Image()` after `Draw`, so every test draws before it
 * looks.
 */
#include "picture/bitmap.h"
#include "button_strip.h"
#include "info_panel.h"
#include "player_strings.h"
#include "pole_overlay.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;

// In degrees these are 57.30, -14.32, 90.00 and 57.30. The quality name and the rate of 60 fill
// the last line of the format.
InfoValues SampleValues() {
    InfoValues values;
    values.azimuth = 1.0;
    values.elevation = -0.25;
    values.horizontalFieldOfView = kPi / 2;
    values.verticalFieldOfView = 1.0;
    values.qualityName = QString::fromUtf8("標準");
    values.rate = 60;
    return values;
}
}  // namespace

TEST(InfoPanel, DegreesAreRoundedToHundredthsAndPrintedSevenWide) {
    struct Case {
        double radians;
        const char* text;
    };
    // The 2π - 1e-9 case prints 360.00, so the value is rounded and not wrapped to 0. The -1e-9
    // case rounds to zero and prints no minus sign.
    const Case cases[] = {
        {0, "   0.00"},
        {kPi, " 180.00"},
        {-0.25, " -14.32"},
        {2 * kPi - 1e-9, " 360.00"},
        {0.005 * kPi / 180, "   0.01"},   // exactly half a hundredth rounds up
        {-1e-9, "   0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(DegreesText(c.radians).toStdString(), c.text) << c.radians;
}

TEST(InfoPanel, TextFillsTheFormatInOrder) {
    const QString format = PlayerStrings().Text(1);
    const QString text = FormatInfoText(format, SampleValues());
    // In the surplus case the sixth %s takes the rate and the seventh is left empty. That gives
    // "60", a space, nothing, then " 100%", and the lone % is kept.
    EXPECT_EQ(text, QString::fromUtf8("水平方位:   57.30°\n垂直方位:  -14.32°\n横の視界:   90.00°\n縦の視界:   57.30°\n"
                                      "画面描画: 標準 (60fps)"));
    // Surplus %s are dropped, other characters kept.
    EXPECT_EQ(FormatInfoText("%s %s %s %s %s %s %s 100%", SampleValues()).endsWith(" 60  100%"), true);
}

TEST(InfoPanel, BlendsHalfTransparentlyIntoTheBottomRightCorner) {
    Ref<Bitmap24> frame = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(frame->Create(300, 100));
    // Every byte of all 100 rows is set to 100, so any changed green byte shows where the panel
    // landed.
    std::fill(frame->GetBits(), frame->GetBits() + frame->Stride() * 100, std::uint8_t{100});
    InfoPanel panel(PlayerStrings().Text(1));
    panel.Draw(SampleValues());
    panel.BlendInto(*frame);
    // Rows are stored bottom up, so a row counted from the top is row 99 - y. Each pixel is three
    // bytes and byte 1 is green.
    auto pixel = [&](int x, int yFromTop) { return frame->GetRows()[99 - yFromTop] + x * 3; };
    // Outside the panel's rectangle (100, 28)–(292, 92) nothing changes.
    for (auto [x, y] : {std::pair{99, 50}, {292, 50}, {150, 27}, {150, 92}, {0, 0}, {299, 99}})
        EXPECT_EQ(pixel(x, y)[1], 100) << x << "," << y;
    // Inside, each channel is (panel · 128 + 100 · 127) / 255.
    const QImage& image = panel.Image();
    // The panel is 192 by 64 pixels and sits 8 pixels in from the right and bottom edges (300 -
    // 292, 100 - 92). The rectangle's right and bottom ends are exclusive, as the unchanged (292,
    // 50) and (150, 92) show.
    for (auto [x, y] : {std::pair{0, 0}, {150, 40}, {191, 63}, {60, 30}}) {
        const QRgb source = image.pixel(x, y);
        // The + 127 rounds to nearest. A black panel pixel gives (0 + 12700 + 127) / 255 = 50,
        // where plain division would give 49.
        const int expected = (qGreen(source) * 128 + 100 * 127 + 127) / 255;
        EXPECT_EQ(pixel(100 + x, 28 + y)[1], expected) << x << "," << y;
    }
    // The light grey panel with black text: some text pixels are dark.
    int dark = 0;
    // This area, x 2 to 125 and y 2 to 61, is the text side, well left of the compass centred at
    // (160, 32).
    for (int y = 2; y < 62; ++y)
        for (int x = 2; x < 126; ++x) dark += qGray(image.pixel(x, y)) < 80;
    EXPECT_GT(dark, 50);
}

TEST(InfoPanel, CompassShowsTheViewInYellowTowardsItsAzimuth) {
    InfoPanel panel(PlayerStrings().Text(1));
    InfoValues values = SampleValues();
    values.horizontalFieldOfView = 0.6;
    struct Case {
        double azimuth;
        int x, y;  // a point 20 pixels from the centre (160, 32) in the view's direction
    };
    // Azimuth 0 points up; azimuth grows to the left (counter-clockwise).
    const Case cases[] = {{0, 160, 12}, {kPi / 2, 140, 32}, {kPi, 160, 52}, {3 * kPi / 2, 180, 32}};
    // Every point is 20 pixels from the centre, so 0 is up (160, 12), π/2 is left (140, 32), π is
    // down and 3π/2 is right. The mirrored point (320 - x, 64 - y) lies opposite through the
    // centre, outside the 0.6 rad view wedge.
    for (const Case& c : cases) {
        values.azimuth = c.azimuth;
        panel.Draw(values);
        EXPECT_EQ(panel.Image().pixel(c.x, c.y), qRgb(255, 255, 0)) << c.azimuth;
        // The opposite side shows the panorama's range (a full circle here), grey.
        EXPECT_EQ(panel.Image().pixel(320 - c.x, 64 - c.y), qRgb(160, 160, 160)) << c.azimuth;
    }
}

// The grid has 6 rows of 3 cells, 18 places for 15 buttons. The three places checked for nullptr
// are the empty ones.
TEST(ButtonStrip, PlacesButtonsAndFindsThemByPointAndMessage) {
    EXPECT_EQ(StripButtons().size(), 15u);
    for (auto [row, column] : {std::pair{1, 0}, {1, 2}, {3, 0}}) EXPECT_EQ(StripButtonAt(row, column), nullptr);
    ASSERT_NE(StripButtonAt(3, 2), nullptr);
    EXPECT_EQ(StripButtonAt(3, 2)->action, ButtonAction::kPlanet);
    const int width = 500;
    struct Case {
        int x, y;
        StripCell cell;
    };
    // The strip covers x 404 to 499 (width - 96) and y 0 to 191 in 32-pixel cells, and an empty
    // StripCell means no cell. For example (470, 70) gives column 66 / 32 = 2 and row 70 / 32 = 2.
    const Case cases[] = {{403, 0, {}}, {404, 0, {0, 0}}, {499, 191, {5, 2}}, {470, 70, {2, 2}}, {450, 192, {}}, {500, 5, {}}};
    for (const Case& c : cases) EXPECT_EQ(StripCellAt(c.x, c.y, width), c.cell) << c.x << "," << c.y;
    for (const StripButton& button : StripButtons()) {
        bool isPress = false;
        EXPECT_EQ(StripButtonForMessage(button.pressMessage, isPress), &button);
        EXPECT_TRUE(isPress);
        EXPECT_EQ(StripButtonForMessage(button.releaseMessage, isPress), &button);
        EXPECT_FALSE(isPress);
        EXPECT_FALSE(PlayerStrings().Text(button.tooltipString).isEmpty());
        const StripCell cell{button.row, button.column};
        EXPECT_EQ(CellFromParameter(CellParameter(cell)), cell);
    }
    // The column goes in the high 16 bits and the row in the low 16 bits, so row 4, column 2
    // becomes 2·65536 + 4.
    EXPECT_EQ(CellParameter({4, 2}), 2u * 65536u + 4u);
}

TEST(ButtonStrip, EveryButtonHasThreeDistinctOpaqueLooks) {
    ButtonStripPictures pictures;
    for (std::size_t i = 0; i < StripButtons().size(); ++i) {
        const QImage& normal = pictures.Picture(i, ButtonLook::kNormal);
        const QImage& hovered = pictures.Picture(i, ButtonLook::kHovered);
        const QImage& pressed = pictures.Picture(i, ButtonLook::kPressed);
        ASSERT_EQ(normal.size(), QSize(32, 32));
        EXPECT_NE(normal, hovered);
        EXPECT_NE(normal, pressed);
        EXPECT_NE(hovered, pressed);
        EXPECT_EQ(qAlpha(normal.pixel(16, 16)), 255);  // the body is opaque
        EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);       // the rounded corner is not
    }
    // The first argument is the pressed cell and the second the hovered cell. That gives 3 columns
    // by 6 rows of 32 pixels, 96 by 192.
    const QImage strip = pictures.Compose({4, 1}, {0, 0});
    EXPECT_EQ(strip.size(), QSize(96, 192));
    EXPECT_EQ(strip.pixelColor(16, 40), QColor(24, 24, 24));  // the empty place at row 1, column 0
    // Looks are told apart by the opaque middle of each button.
    auto indexOf = [](int row, int column) {
        // The index is the button's position in the StripButtons() array, from pointer difference.
        // StripButtonAt must not return nullptr for the cells passed here.
        return static_cast<std::size_t>(StripButtonAt(row, column) - StripButtons().data());
    };
    auto middle = [](const QImage& image, int row, int column) { return image.pixel(column * 32 + 16, row * 32 + 16); };
    EXPECT_EQ(middle(strip, 4, 1), pictures.Picture(indexOf(4, 1), ButtonLook::kPressed).pixel(16, 16));
    // While a button is pressed, hovering shows no other button hovered.
    EXPECT_EQ(middle(strip, 0, 0), pictures.Picture(indexOf(0, 0), ButtonLook::kNormal).pixel(16, 16));
    EXPECT_EQ(middle(pictures.Compose({}, {0, 0}), 0, 0), pictures.Picture(indexOf(0, 0), ButtonLook::kHovered).pixel(16, 16));
}

TEST(PoleOverlay, IsARoundPictureWithAlpha) {
    Ref<Bitmap32> overlay = Ref<Bitmap32>::Adopt(CreatePoleOverlay());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->Width(), 128);
    EXPECT_EQ(overlay->Height(), 128);
    // Each pixel is four bytes and the fourth is alpha. Rows are indexed top-down here with y as
    // given.
    auto alpha = [&](int x, int y) { return overlay->GetRows()[y][x * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(127, 127), 0);
    EXPECT_EQ(alpha(64, 64), 255);
    // (64, 104) is 40 pixels below the centre, still inside the round body where alpha is high.
    EXPECT_GT(alpha(64, 64 + 40), 200);
}
