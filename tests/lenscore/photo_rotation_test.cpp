#include "photo_rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Ref<Bitmap24> Picture(int w, int h, std::uint8_t value) {
    auto p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(p->Create(w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) p->GetRows()[y][x] = value;
    return p;
}

// Pixel at (column, memory row).
std::uint8_t* Px(const Bitmap24& p, int x, int y) { return p.GetRows()[y] + x * 3; }

TEST(PhotoRotation, SliderPositionsAndQuarterTurns) {
    EXPECT_DOUBLE_EQ(RotationAngleForPosition(100), -1.5707963267948966);
    EXPECT_DOUBLE_EQ(RotationAngleForPosition(-100), 1.5707963267948966);
    EXPECT_DOUBLE_EQ(RotationAngleForPosition(0), 0.0);
    EXPECT_TRUE(IsQuarterTurn(RotationAngleForPosition(100)));
    EXPECT_FALSE(IsQuarterTurn(RotationAngleForPosition(99)));
}

TEST(PhotoRotation, QuarterTurnsMovePixelsAndTheLensCentreAlike) {
    auto photo = Picture(5, 3, 0);
    Px(*photo, 1, 2)[0] = 200;  // one marked pixel
    for (int position : {100, -100}) {
        const double angle = RotationAngleForPosition(position);
        auto turned = Ref<Bitmap24>::Adopt(RotatePhoto(*photo, angle));
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->Width(), 3);
        EXPECT_EQ(turned->Height(), 5);
        int mx = -1, my = -1;
        RotatePoint(5, 3, angle, 1, 2, mx, my);
        EXPECT_EQ(Px(*turned, mx, my)[0], 200) << position;
        int marked = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x) marked += Px(*turned, x, y)[0] == 200;
        EXPECT_EQ(marked, 1);
    }
    int x = 0, y = 0;
    RotatePoint(5, 3, RotationAngleForPosition(100), 1, 2, x, y);
    EXPECT_EQ(x, 2);  // (x, y) → (y, W − 1 − x)
    EXPECT_EQ(y, 3);
}

TEST(PhotoRotation, FreeAngleSizeAndLensCentreMatchTheResampling) {
    // A bright 3×3 block on a dark photo: after turning, the block is where RotatePoint says.
    const int w = 120, h = 80;
    auto photo = Picture(w, h, 10);
    for (int y = 49; y <= 51; ++y)
        for (int x = 89; x <= 91; ++x) Px(*photo, x, y)[1] = 250;
    for (int position : {15, -40, 73}) {
        const double angle = RotationAngleForPosition(position);
        auto turned = Ref<Bitmap24>::Adopt(RotatePhoto(*photo, angle));
        ASSERT_TRUE(turned);
        int rw = 0, rh = 0;
        RotatedSize(w, h, angle, rw, rh);
        EXPECT_EQ(turned->Width(), rw);
        EXPECT_EQ(turned->Height(), rh);
        const double c = std::cos(angle), s = std::sin(angle);
        const int expectW = 2 * static_cast<int>(std::max(std::fabs(std::trunc(60 * c + 40 * s + 0.5)),
                                                          std::fabs(std::trunc(60 * c - 40 * s + 0.5))));
        EXPECT_EQ(rw, expectW);
        int cx = 0, cy = 0;
        RotatePoint(w, h, angle, 90, 50, cx, cy);
        // The greenest pixel (the white outside is not green) lies at the predicted spot.
        int best = -256, bx = 0, by = 0;
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x) {
                const int green = Px(*turned, x, y)[1] - Px(*turned, x, y)[0];
                if (green > best) best = green, bx = x, by = y;
            }
        EXPECT_LE(std::abs(bx - cx), 1) << position;
        EXPECT_LE(std::abs(by - cy), 1) << position;
        // The corners of the turned picture lie outside the photograph: white.
        EXPECT_EQ(Px(*turned, 0, 0)[0], 255);
        EXPECT_EQ(Px(*turned, rw - 1, rh - 1)[2], 255);
        // A flat area stays flat (the spline weights sum to one; truncation may lose one step).
        const int mx = rw / 2 - 20, my = rh / 2;
        EXPECT_NEAR(Px(*turned, mx, my)[0], 10, 1);
    }
}

TEST(PhotoRotation, CentresFarOffThePhotographStayFarOffOnTheirSide) {
    // Absurd lens centres (a defaults file may hold any number) turn without overflowing: the
    // turned point is the exact one, held to the 32-bit range, never wrapped to the other side.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    const int w = 4000, h = 3000;
    auto held = [](double v) { return static_cast<int>(std::clamp(v, double(kMin), double(kMax))); };
    struct Centre {
        int x, y;
    };
    for (int position : {100, -100, 37, -63}) {
        const double angle = RotationAngleForPosition(position);
        int rw = 0, rh = 0;
        RotatedSize(w, h, angle, rw, rh);
        for (const Centre& c : {Centre{kMin, 1500}, Centre{kMax, 1500}, Centre{2000, kMin}, Centre{2000, kMax},
                                Centre{kMax, kMax}, Centre{kMin, kMin}, Centre{kMin, kMax}}) {
            double ex, ey;
            if (position == 100) {
                ex = c.y;
                ey = double(w) - 1 - c.x;
            } else if (position == -100) {
                ex = double(h) - 1 - c.y;
                ey = c.x;
            } else {
                const double dx = c.x - w / 2.0, dy = c.y - h / 2.0;
                ex = rw / 2 + std::round(std::cos(angle) * dx - std::sin(angle) * dy);
                ey = rh / 2 + std::round(std::cos(angle) * dy + std::sin(angle) * dx);
            }
            int x = 0, y = 0;
            RotatePoint(w, h, angle, c.x, c.y, x, y);
            EXPECT_EQ(x, held(ex)) << "position " << position << ", centre " << c.x << "," << c.y;
            EXPECT_EQ(y, held(ey)) << "position " << position << ", centre " << c.x << "," << c.y;
        }
    }
}

// The uniform cubic B-spline written piece by piece: 2/3 at 0, 1/6 at ±1, 0 from ±2 on.
double HandBSpline(double x) {
    x = std::fabs(x);
    if (x < 1) return (4 - 6 * x * x + 3 * x * x * x) / 6;
    if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
    return 0;
}

TEST(PhotoRotation, OneBrightPixelSpreadsWithTheSplineWeights) {
    // A single pixel of 216 on black, turned by a free angle: every result pixel inside the spline
    // area is 216 · B(column offset − fu) · B(fv − line offset), truncated, with the kernel written
    // out by hand (so a pixel sampled on whole coordinates gives 96 at the centre, 24 beside it
    // and 6 diagonally: the weights 1/6, 2/3, 1/6 in each direction).
    EXPECT_DOUBLE_EQ(HandBSpline(0), 2.0 / 3);
    EXPECT_DOUBLE_EQ(HandBSpline(1), 1.0 / 6);
    const int w = 40, h = 36, bx = 19, by = 17;
    auto photo = Picture(w, h, 0);
    Px(*photo, bx, by)[1] = 216;
    int lit = 0;
    for (int position : {3, -29, 61}) {
        const double angle = RotationAngleForPosition(position);
        auto turned = Ref<Bitmap24>::Adopt(RotatePhoto(*photo, angle));
        ASSERT_TRUE(turned);
        const int rw = turned->Width(), rh = turned->Height();
        const double c = std::cos(angle), s = std::sin(angle);
        for (int i = 0; i < rh; ++i)
            for (int j = 0; j < rw; ++j) {
                const double u = w / 2.0 + c * (j - rw / 2.0) + s * (i - rh / 2.0);
                const double v = h / 2.0 + c * (i - rh / 2.0) - s * (j - rw / 2.0);
                if (!(u >= 2 && u <= w - 3 && v >= 2 && v <= h - 3)) continue;
                const int iu = static_cast<int>(u), iv = static_cast<int>(v);
                const double weight = HandBSpline((bx - iu) - (u - iu)) * HandBSpline((v - iv) - (by - iv));
                const double expected = 216 * weight;
                const int got = Px(*turned, j, i)[1];
                // Truncation of a product that is whole in exact arithmetic may land one below.
                EXPECT_LE(got, expected + 1e-9) << position << ": " << j << "," << i;
                EXPECT_GE(got, std::floor(expected + 1e-9) - 1) << position << ": " << j << "," << i;
                lit += got > 0;
            }
    }
    EXPECT_GT(lit, 3 * 9);  // each turn spreads the pixel over a neighbourhood
}

TEST(PhotoRotation, TinyPhotographsDoNotReadOutside) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 1}, std::pair{4, 4}}) {
        auto photo = Picture(w, h, 77);
        for (int position : {1, 50, 100, -100, -33}) {
            auto turned = Ref<Bitmap24>::Adopt(RotatePhoto(*photo, RotationAngleForPosition(position)));
            if (turned) {
                EXPECT_GT(turned->Width(), 0);
            }
        }
    }
    auto photo = Picture(4, 4, 1);
    EXPECT_EQ(RotatePhoto(*photo, std::nan("")), nullptr);
}

TEST(PhotoRotation, ShadeRatiosFollowTheirPhotoSides) {
    // The middle of each photo side, turned: the side of the turned picture it lands nearest to is
    // where that side's shade ratio must go.
    const int w = 40, h = 30;
    const int mids[4][2] = {{0, h / 2}, {w - 1, h / 2}, {w / 2, h - 1}, {w / 2, 0}};  // left, right, above, below
    for (int position : {100, -100, 0, 20}) {
        const double angle = RotationAngleForPosition(position);
        int rw = 0, rh = 0;
        RotatedSize(w, h, angle, rw, rh);
        const double photoSides[4] = {1, 2, 3, 4};
        double sides[4] = {};
        RotateShadeSides(angle, photoSides, sides);
        for (int side = 0; side < 4; ++side) {
            if (position == 20) continue;  // small turns keep the sides as they are
            int x = 0, y = 0;
            RotatePoint(w, h, angle, mids[side][0], mids[side][1], x, y);
            const int distance[4] = {x, rw - 1 - x, rh - 1 - y, y};
            const int nearest = static_cast<int>(std::min_element(distance, distance + 4) - distance);
            EXPECT_EQ(sides[nearest], photoSides[side]) << "position " << position << " side " << side;
        }
        if (position == 20) {
            for (int i = 0; i < 4; ++i) EXPECT_EQ(sides[i], photoSides[i]);
        }
    }
}

}  // namespace
