#include "xml/xml_numbers.h"

#include "xml/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string FormatXmlInt(std::int32_t value) {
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
    if (negative) return static_cast<std::int32_t>(clamped ? kMin : value);
    if (clamped || -value > kMax) return static_cast<std::int32_t>(kMax);
    return static_cast<std::int32_t>(-value);
}

double ParseXmlDouble(const char* text) { return text == nullptr ? 0 : ParseCDouble(text); }
