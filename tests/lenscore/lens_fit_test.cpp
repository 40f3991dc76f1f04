// Whether a lens circle suits its photograph.
#include "lens_fit.h"

#include <gtest/gtest.h>

namespace {

LensPlacement Circle(int x, int y, int outer, int inner = 0) {
    LensPlacement p;
    p.centerX = x;
    p.centerY = y;
    p.radiusOuter = outer;
    p.radiusInner = inner;
    return p;
}

TEST(LensFit, ShareOfTheLensImageOnThePhotograph) {
    struct Case {
        LensPlacement placement;
        LensKind kind;
        int width, height;
        double share;
    };
    const Case cases[] = {
        {Circle(500, 400, 300), LensKind::Fisheye, 1000, 800, 1.0},
        {Circle(0, 0, 300), LensKind::Fisheye, 1000, 800, 0.25},         // a quarter in the corner
        {Circle(500, 0, 300), LensKind::Fisheye, 1000, 800, 0.5},        // half below the bottom line
        {Circle(5000, 400, 300), LensKind::Fisheye, 1000, 800, 0.0},     // wholly beside it
        {Circle(1500, 1000, 1250), LensKind::Fisheye, 3000, 2000, 0.896}, // a 190° lens's circle
        {Circle(0, 0, 300, 150), LensKind::Round, 1000, 800, 0.25},
        // The ring leaves out the inner disc: on a photograph that holds only that disc, nothing.
        {Circle(200, 200, 1000, 300), LensKind::Round, 400, 400, 0.0},
        // The inner radius counts only for round lenses.
        {Circle(500, 400, 300, 299), LensKind::Fisheye, 1000, 800, 1.0},
        {Circle(500, 400, 0), LensKind::Fisheye, 1000, 800, 0.0},
        {Circle(500, 400, 300), LensKind::Fisheye, 0, 800, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(corvato::LensImageShareOnPhoto(c.placement, c.kind, c.width, c.height), c.share, 0.01)
            << c.placement.centerX << "," << c.placement.centerY << " r " << c.placement.radiusOuter;
}

TEST(LensFit, WarningsNameWhatDoesNotFit) {
    struct Case {
        LensPlacement placement;
        LensKind kind;
        int width, height;
        const char* warning;  // nullptr: none
    };
    const Case cases[] = {
        {Circle(500, 400, 300), LensKind::Fisheye, 1000, 800, nullptr},
        {Circle(1500, 1000, 1250), LensKind::Fisheye, 3000, 2000, nullptr},
        {Circle(0, 0, 300), LensKind::Fisheye, 1000, 800, "25%"},
        {Circle(400, 200, 150, 50), LensKind::Round, 800, 400, "800×400"},
        {Circle(200, 400, 150), LensKind::Fisheye, 400, 800, "400×800"},
        {Circle(0, 0, 300), LensKind::Ordinary, 2000, 800, nullptr},  // nothing is converted
    };
    for (const Case& c : cases) {
        const std::vector<std::string> warnings = corvato::LensFitWarnings(c.placement, c.kind, c.width, c.height);
        if (c.warning == nullptr) {
            EXPECT_TRUE(warnings.empty()) << c.width << "×" << c.height << ": " << (warnings.empty() ? "" : warnings[0]);
        } else {
            ASSERT_EQ(warnings.size(), 1u) << c.warning;
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        }
    }
}

}  // namespace
