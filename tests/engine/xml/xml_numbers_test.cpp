/*
 * Checks the helpers that turn numbers into XML text and back. Doubles print with fixed fifteen
 * decimals and no exponent, and non-finite values print as empty text. The lenient readers take a
 * leading number and ignore what follows, while the strict readers accept only a whole decimal
 * text. The last test runs the format and read calls under a decimal-comma locale to show they
 * still use a dot.
 */
#include "xml/xml_numbers.h"
#include "xml/xml_test_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Only fifteen places are kept, so 1e-20 comes out as all zeros, and 1e20 is written out in full
// rather than with an exponent.
TEST(XmlNumbers, DoublesPrintWithFifteenDecimalsAndNoExponent) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0.3, "0.300000000000000"},
        {1.5707963267948966, "1.570796326794897"},
        {-1.5707963267948966, "-1.570796326794897"},
        {0.0, "0.000000000000000"},
        {3 * 0.1, "0.300000000000000"},
        {1e20, "100000000000000000000.000000000000000"},
        {1e-20, "0.000000000000000"},
        {-2.5, "-2.500000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatXmlDouble(c.value), c.text) << c.value;
    // The largest double has 309 integer digits, and the dot and fifteen decimals add 16, giving
    // 325 characters.
    EXPECT_EQ(FormatXmlDouble(std::numeric_limits<double>::max()).size(), 309u + 16u);
}

TEST(XmlNumbers, NonFiniteDoublesHaveNoText) {
    EXPECT_EQ(FormatXmlDouble(std::nan("")), "");
    EXPECT_EQ(FormatXmlDouble(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(FormatXmlDouble(-std::numeric_limits<double>::infinity()), "");
}

TEST(XmlNumbers, IntegersPrintAsDecimal) {
    EXPECT_EQ(FormatXmlInt(0), "0");
    EXPECT_EQ(FormatXmlInt(-17), "-17");
    EXPECT_EQ(FormatXmlInt(INT32_MAX), "2147483647");
    EXPECT_EQ(FormatXmlInt(INT32_MIN), "-2147483648");
}

TEST(XmlNumbers, IntegersReadLikeThirtyTwoBitWcstol) {
    struct Case { const char* text; std::int32_t value; };
    // Values out of range clamp to INT32_MAX or INT32_MIN instead of wrapping. Reading stops at
    // the first character that cannot continue a decimal integer, so "1e3" gives 1 and "0x1F"
    // gives 0.
    const Case cases[] = {
        {"42", 42},           {"  \t\n42", 42},      {"+7", 7},
        {"-13abc", -13},      {"12.9", 12},          {"1e3", 1},
        {"0x1F", 0},          {"abc", 0},            {"", 0},
        {"-", 0},             {" - 5", 0},           {"007", 7},
        {"2147483647", INT32_MAX},                   {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},                  {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},      {"-99999999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseXmlInt(c.text), c.value) << '"' << c.text << '"';
    // A null text is expected to read as 0.
    EXPECT_EQ(ParseXmlInt(nullptr), 0);
}

TEST(XmlNumbers, DoublesReadLikeWcstod) {
    struct Case { const char* text; double value; };
    // Here hexadecimal is accepted ("0x10" reads as 16), while a comma ends the number, so "1,5"
    // reads as 1.
    const Case cases[] = {
        {"0.300000000000000", 0.3}, {" -1.5e2", -150.0}, {".5", 0.5},  {"+2.", 2.0},
        {"1.25xyz", 1.25},          {"abc", 0.0},        {"", 0.0},    {"0x10", 16.0},
        {"1,5", 1.0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseXmlDouble(c.text), c.value) << '"' << c.text << '"';
    // Overflow reads as infinity, not as a failure.
    EXPECT_TRUE(std::isinf(ParseXmlDouble("1e999")));
    EXPECT_TRUE(std::isnan(ParseXmlDouble("nan")));
    // Fifteen decimals of a double written and read again land within half a unit of the last
    // printed place.
    for (double v : {0.1, 1.0 / 3, 2.718281828459045, -123.456789012345678}) {
        // The allowance grows with the size of the value, because larger doubles cannot hold
        // fifteen exact decimals. For -123.456789012345678 it is about 6.2e-14.
        EXPECT_NEAR(ParseXmlDouble(FormatXmlDouble(v).c_str()), v, 5e-16 * (1 + std::fabs(v)));
    }
}

// Qt switches the C locale to the user's; a decimal comma must not reach the files.
TEST(XmlNumbers, DecimalNumbersAreReadStrictly) {
    struct Case { const char* text; bool isDouble, isInt; double value; };
    // A text passes only if it is one decimal number with optional surrounding white space.
    // "2147483648" is a valid double but fails as an int, being one past INT32_MAX.
    const Case cases[] = {
        {"0.300000000000000", true, false, 0.3}, {"-12", true, true, -12}, {"+7", true, true, 7},
        {" 1.5\n", true, false, 1.5},            {"1e-3", true, false, 0.001}, {".5", true, false, 0.5},
        {"5.", true, false, 5},                   {"2147483647", true, true, 2147483647.0},
        {"2147483648", true, false, 2147483648.0},
        {"", false, false, 0},      {"  ", false, false, 0},    {"0.3abc", false, false, 0},
        {"1 2", false, false, 0},   {"0x10", false, false, 0},  {"0x0.4p0", false, false, 0},
        {"inf", false, false, 0},   {"nan", false, false, 0},   {"-nan", false, false, 0},
        {"1e999", false, false, 0}, {"1e", false, false, 0},    {"--1", false, false, 0},
        {".", false, false, 0},     {"1,5", false, false, 0},   {"１", false, false, 0},
    };
    for (const Case& c : cases) {
        // The -99 sentinels show that a failed parse leaves its output untouched.
        double d = -99;
        std::int32_t i = -99;
        EXPECT_EQ(ParseDecimalDouble(c.text, d), c.isDouble) << '"' << c.text << '"';
        EXPECT_EQ(ParseDecimalInt(c.text, i), c.isInt) << '"' << c.text << '"';
        EXPECT_EQ(d, c.isDouble ? c.value : -99) << '"' << c.text << '"';
        EXPECT_EQ(i, c.isInt ? static_cast<std::int32_t>(c.value) : -99) << '"' << c.text << '"';
    }
    double d = -99;
    EXPECT_FALSE(ParseDecimalDouble(nullptr, d));
}

TEST(XmlNumbers, IndependentOfTheProcessLocale) {
    // The folder is made before any skip, so its destructor removes it on every path.
    xml_test::TempFolder folder;
    if (!xml_test::HaveTool("localedef")) GTEST_SKIP() << "localedef is not installed";
    // localedef compiles a German locale into the temporary folder, and LOCPATH makes setlocale
    // look there for it.
    xml_test::Run("localedef -i de_DE -f UTF-8 '" + folder.File("de_DE.UTF-8") + "' >/dev/null 2>&1");
    setenv("LOCPATH", folder.Path().c_str(), 1);
    // If the locale cannot be set, LOCPATH is cleared before skipping, so later tests see the
    // usual environment.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    }
    char probe[32];
    // This probe uses the C library's own formatting, which proves that the locale really prints a
    // comma.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const std::string commaForm = probe;
    // The results are captured while the comma locale is active, and the C locale is restored
    // before any check runs.
    const std::string text = FormatXmlDouble(0.3);
    const double read = ParseXmlDouble("0.5");
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(commaForm, "0,5");  // the locale really is one with a decimal comma
    EXPECT_EQ(text, "0.300000000000000");
    EXPECT_EQ(read, 0.5);
}

}  // namespace
