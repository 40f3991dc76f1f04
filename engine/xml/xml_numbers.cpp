/*
 * Converts between numbers and the texts stored in the engine's XML documents. Formatting uses
 * std::to_chars for integers and AppendFixed with 15 decimals for doubles. ParseXmlInt and
 * ParseXmlDouble read leniently. The Decimal parsers first let TrimmedDecimal, built on
 * DecimalLength, confirm one plain number between optional white space, then convert it and refuse
 * results that are out of range or not finite.
 */
#include "xml/xml_numbers.h"

#include "xml/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string FormatXmlInt(std::int32_t value) {
    // 16 bytes hold the longest result, "-2147483648"; to_chars writes no terminator, so the
    // string ends at the returned pointer.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatXmlDouble(double value) {
    if (!std::isfinite(value)) return std::string();
    std::string text;
    AppendFixed(text, value, 15);
    return text;
}

std::int32_t ParseXmlInt(const char* text) {
    if (text == nullptr) return 0;
    while (IsSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Accumulate as a negative number so that the most negative value fits; clamp on overflow.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    bool clamped = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (clamped) continue;
        value = value * 10 - (*text - '0');
        if (value < kMin) clamped = true;
    }
    // Examples: "-2147483648" returns its accumulated value. "2147483648" accumulates the same
    // value, but its negation exceeds kMax, giving kMax. "99999999999" sets clamped and gives
    // kMax, or kMin with a minus.
    if (negative) return static_cast<std::int32_t>(clamped ? kMin : value);
    if (clamped || -value > kMax) return static_cast<std::int32_t>(kMax);
    return static_cast<std::int32_t>(-value);
}

double ParseXmlDouble(const char* text) { return text == nullptr ? 0 : ParseCDouble(text); }

namespace {

// Length of the plain decimal number at `text` (sign, digits with at most one point and at least
// one digit, then an optional exponent), or 0 when there is none.
std::size_t DecimalLength(const char* text, bool allowFraction) {
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    std::size_t digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) ++digits;
    if (allowFraction && *p == '.') {
        ++p;
        for (; *p >= '0' && *p <= '9'; ++p) ++digits;
    }
    // A sign or point alone, such as "-" or ".", has no digit and is no number; ".5" and "5." each
    // have one.
    if (digits == 0) return 0;
    if (allowFraction && (*p == 'e' || *p == 'E')) {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        // An 'e' without exponent digits, as in "1e", refuses the whole text instead of ending the
        // number before the 'e'.
        if (*exponent < '0' || *exponent > '9') return 0;
        while (*exponent >= '0' && *exponent <= '9') ++exponent;
        p = exponent;
    }
    return static_cast<std::size_t>(p - text);
}

// The number between leading and trailing white space, or false when anything else is there.
bool TrimmedDecimal(const char* text, bool allowFraction, const char*& begin, std::size_t& length) {
    if (text == nullptr) return false;
    while (IsSpace(*text)) ++text;
    length = DecimalLength(text, allowFraction);
    if (length == 0) return false;
    // Anything but white space after the number refuses it: for integers, "12.5" stops at the
    // point and fails here.
    for (const char* rest = text + length; *rest != '\0'; ++rest)
        if (!IsSpace(*rest)) return false;
    begin = text;
    return true;
}

}  // namespace

bool ParseDecimalDouble(const char* text, double& value) {
    const char* begin = nullptr;
    std::size_t length = 0;
    if (!TrimmedDecimal(text, true, begin, length)) return false;
    const double read = ParseCDouble(begin);
    // A plain decimal can still overflow, as "1e999" does; that result is refused and value stays
    // unchanged.
    if (!std::isfinite(read)) return false;
    value = read;
    return true;
}

bool ParseDecimalInt(const char* text, std::int32_t& value) {
    const char* begin = nullptr;
    std::size_t length = 0;
    if (!TrimmedDecimal(text, false, begin, length)) return false;
    // std::from_chars takes a minus but no plus sign, so a leading '+' is dropped first;
    // out-of-range text then fails with result_out_of_range.
    if (*begin == '+') ++begin, --length;
    std::int32_t read = 0;
    const auto result = std::from_chars(begin, begin + length, read);
    if (result.ec != std::errc() || result.ptr != begin + length) return false;
    value = read;
    return true;
}
