// ombrina convert --detect: the lens circle found on each photograph replaces the lens's defaults,
// what the user gives still wins, and a photograph without a circle keeps the defaults with a warning.
#include "cli_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace cli_test;

// The "--center X,Y --radius R" the tool reports for the circle it used.
bool UsedCircle(const std::string& output, int& x, int& y, int& r) {
    const std::size_t at = output.find("--center ");
    return at != std::string::npos && std::sscanf(output.c_str() + at, "--center %d,%d --radius %d", &x, &y, &r) == 3;
}

TEST(OmbrinaCliDetect, TheCircleOnThePhotographReplacesTheLenssDefaults) {
    TempDir dir;
    ASSERT_TRUE(WriteDiscPhotograph(dir / "off-centre.jpg", 3, 150, 70, 60));
    const struct {
        const char* options;
        int x, y, r;
        const char* note;
    } cases[] = {
        {"--detect", 150, 70, 60, "lens circle found on the photograph"},
        {"--detect --radius 50", 150, 70, 50, "lens circle found on the photograph"},
        {"", 120, 89, 87, ""},  // the lens's defaults: the middle, 0.97 of half the height
    };
    for (const auto& c : cases) {
        const Result r = RunOmbrina("convert " + (dir / "off-centre.jpg") + " --lens fisheye-180 --max-size 100 " +
                                    c.options + " -o " + (dir / "out.jpg"));
        ASSERT_EQ(r.status, 0) << c.options << "\n" << r.output;
        int x = 0, y = 0, radius = 0;
        ASSERT_TRUE(UsedCircle(r.output, x, y, radius)) << r.output;
        EXPECT_NEAR(x, c.x, 1) << c.options;
        EXPECT_NEAR(y, c.y, 1) << c.options;
        EXPECT_NEAR(radius, c.r, 1) << c.options;
        EXPECT_NE(r.output.find(c.note), std::string::npos) << r.output;
    }
}

TEST(OmbrinaCliDetect, WithoutACircleTheDefaultsStayAndAWarningSaysWhy) {
    const Result r = RunOmbrina("convert " + Sample("標準レンズ.jpg") + " --lens fisheye-180 --max-size 100 --detect -o " +
                                (TempDir() / "out.jpg"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("warning: no lens circle found ("), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the lens's defaults are used"), std::string::npos) << r.output;
}

}  // namespace
