// Where a panorama sits on the whole sphere for other 360° viewers: the full picture at the
// panorama's scale, the picture's place in it, and the first view's heading. The expected numbers
// are worked out by hand from the angles below (degrees in the comments).
#include "record/panorama_view.h"
#include "record/photo_sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kDegree = 3.141592653589793 / 180;

PanoramaView Record(double leftDegrees, double rightDegrees, double aboveDegrees, double belowDegrees) {
    PanoramaView view;
    view.dAngleLeft = leftDegrees * kDegree;
    view.dAngleRight = rightDegrees * kDegree;
    view.dAngleAbove = aboveDegrees * kDegree;
    view.dAngleBelow = belowDegrees * kDegree;
    return view;
}

struct Expected {
    int fullWidth, fullHeight, left, top, heading;
};

TEST(PhotoSphere, PlacesEachKindOfPanoramaOnTheWholeSphere) {
    struct Case {
        const char* what;
        PanoramaView view;
        int width, height;
        Expected expected;
    };
    const Case cases[] = {
        // Column 0 is azimuth 0, which the first view looks at: 180° from the full picture's centre.
        {"full sphere from a round lens", Record(0, 0, 90, -90), 4096, 2048, {4096, 2048, 0, 0, 180}},
        // A camera's 2:1 picture: its left edge is azimuth 180°, its centre azimuth 0.
        {"plain 2:1 sphere", Record(180, 180, 90, -90), 4096, 2048, {4096, 2048, 0, 0, 0}},
        // 120° in 1072 rows: 180° are 1608 rows, and +30° lies 60° = 536 rows below the top.
        {"ring-lens band +30° … -90°", Record(0, 0, 30, -90), 3200, 1072, {3200, 1608, 0, 536, 180}},
        // 190° in 2000 columns: 360° are 3789.47 → 3789; azimuth 95° starts at 1894.5 − 999.9.
        {"fisheye of 190°", Record(95, 265, 90, -90), 2000, 2000, {3789, 2000, 895, 0, 0}},
        {"fisheye of 180°", Record(90, 270, 90, -90), 1500, 1500, {3000, 1500, 750, 0, 0}},
        // Its north direction turned by 60°: the axis is azimuth −60° = 60° to the right.
        {"fisheye of 180° turned", Record(30, 210, 90, -90), 1500, 1500, {3000, 1500, 1250, 0, 60}},
        // Azimuths 120° … 30°: 4000 columns for 360°, the left edge 120° left of the centre (2000 −
        // 1333.3), the middle (75°) 75° to the left; ±45° in 500 rows, the top 45° = 250 rows down.
        {"partial horizontal range", Record(120, 30, 45, -45), 1000, 500, {4000, 1000, 667, 250, 285}},
        // Azimuths 20° … −20° across north: it sits in the middle of the full picture.
        {"range across azimuth 0", Record(20, 340, 10, -10), 400, 200, {3600, 1800, 1600, 800, 0}},
        // Azimuths 200° … 150° would run over the full picture's edge at 180°: centred instead,
        // its middle (175°) straight ahead.
        {"range across azimuth 180°", Record(200, 150, 90, -90), 500, 1000, {3600, 1000, 1550, 0, 0}},
    };
    for (const Case& c : cases) {
        PhotoSphereLayout layout;
        ASSERT_TRUE(DescribePhotoSphere(c.view, c.width, c.height, layout)) << c.what;
        EXPECT_EQ(layout.fullWidth, c.expected.fullWidth) << c.what;
        EXPECT_EQ(layout.fullHeight, c.expected.fullHeight) << c.what;
        EXPECT_EQ(layout.croppedWidth, c.width) << c.what;
        EXPECT_EQ(layout.croppedHeight, c.height) << c.what;
        EXPECT_EQ(layout.croppedLeft, c.expected.left) << c.what;
        EXPECT_EQ(layout.croppedTop, c.expected.top) << c.what;
        EXPECT_LE(layout.croppedLeft + layout.croppedWidth, layout.fullWidth) << c.what;
        EXPECT_LE(layout.croppedTop + layout.croppedHeight, layout.fullHeight) << c.what;
        EXPECT_EQ(layout.headingDegrees, c.expected.heading) << c.what;
        EXPECT_FALSE(layout.hasPitch) << c.what;  // no view of its own: the first view, at the horizon
    }
}

TEST(PhotoSphere, HeadsForTheViewTheRecordCarries) {
    struct Case {
        double left, right, azimuth, elevation;
        int heading, pitch;
    };
    const Case cases[] = {
        // Full circle from azimuth 0: the centre is azimuth 180°; 30° lies 150° to its right.
        {0, 0, 30, 10, 150, 10},
        {0, 0, 270, -35, 270, -35},
        // Plain sphere: the centre is azimuth 0, and azimuths grow to the left.
        {180, 180, 90, 0, 270, 0},
        {180, 180, -90, 89.6, 90, 90},
    };
    for (const Case& c : cases) {
        PanoramaView view = Record(c.left, c.right, 90, -90);
        view.dViewerHorizontalAngle = c.azimuth * kDegree;
        view.dViewerVerticalAngle = c.elevation * kDegree;
        view.dViewerZoomRatio = 0.5;
        PhotoSphereLayout layout;
        ASSERT_TRUE(DescribePhotoSphere(view, 2000, 1000, layout));
        EXPECT_EQ(layout.headingDegrees, c.heading) << c.azimuth;
        EXPECT_TRUE(layout.hasPitch);
        EXPECT_EQ(layout.pitchDegrees, c.pitch) << c.elevation;
    }
}

TEST(PhotoSphere, RefusesRecordsNoSphereHolds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        PanoramaView view;
        int width, height;
    };
    PanoramaView notANumber = Record(0, 0, 90, -90);
    notANumber.dAngleLeft = nan;
    PanoramaView endlessView = Record(0, 0, 90, -90);
    endlessView.dViewerHorizontalAngle = inf;
    const Case cases[] = {
        {"angle not a number", notANumber, 100, 50},
        {"view angle endless", endlessView, 100, 50},
        {"beyond the upper pole", Record(0, 0, 100, -90), 100, 50},
        {"beyond the lower pole", Record(0, 0, 90, -95), 100, 50},
        {"no vertical range", Record(0, 0, 10, 10), 100, 50},
        {"upside down", Record(0, 0, -10, 10), 100, 50},
        {"a hair of a range", Record(1e-12, 0, 90, -90), 8000, 50},
        {"no picture", Record(0, 0, 90, -90), 0, 50},
        {"no rows", Record(0, 0, 90, -90), 100, -1},
    };
    for (const Case& c : cases) {
        PhotoSphereLayout layout;
        EXPECT_FALSE(DescribePhotoSphere(c.view, c.width, c.height, layout)) << c.what;
    }
}

}  // namespace
