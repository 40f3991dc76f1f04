#include "xml_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// The C locale as an object of its own; made once and never freed. Null only when memory ran out.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string FormatXmlInt(std::int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatXmlDouble(double value) {
    if (!std::isfinite(value)) return std::string();
    // The largest double has 309 integral digits; sign, point and 15 decimals come on top.
    char buffer[400];
    const locale_t c = CLocale();
    const locale_t previous = c != static_cast<locale_t>(0) ? uselocale(c) : static_cast<locale_t>(0);
    const int length = std::snprintf(buffer, sizeof buffer, "%.15f", value);
    if (previous != static_cast<locale_t>(0)) uselocale(previous);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::string();
    std::string text(buffer, static_cast<std::size_t>(length));
    // Without a private C locale (memory exhausted) a decimal comma must still become a point.
    for (char& ch : text)
        if (ch == ',') ch = '.';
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

double ParseXmlDouble(const char* text) {
    if (text == nullptr) return 0;
    const locale_t c = CLocale();
    char* end = nullptr;
    return c != static_cast<locale_t>(0) ? strtod_l(text, &end, c) : std::strtod(text, &end);
}
