/*
 * Checks that conversions between himetric units and pixels truncate toward zero.
 */
#include "himetric.h"

#include <gtest/gtest.h>

namespace {

TEST(Himetric, ConversionsTruncate) {
    struct Case {
        double value;
        double dpi;
        int pixels;     // HimetricToPixels(value, dpi)
        int himetric;   // PixelsToHimetric(value, dpi)
    };
    // With 2540 units to the inch, 6000 at 96 dpi is 226.77 pixels, and the expected 226 rather
    // than 227 shows truncation.
    const Case cases[] = {
        {8000, 96, 302, 211666},
        {6000, 96, 226, 158750},
        {8000, 72, 226, 282222},
        {8000, 300, 944, 67733},
        {100, 96, 3, 2645},
        {1000, 300, 118, 8466},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(HimetricToPixels(c.value, c.dpi), c.pixels);
        EXPECT_EQ(PixelsToHimetric(c.value, c.dpi), c.himetric);
    }
}

}  // namespace
