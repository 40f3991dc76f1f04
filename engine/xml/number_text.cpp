#include "xml/number_text.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

std::size_t FormatFixed(char* buffer, std::size_t capacity, double value, int decimals) {
    if (buffer == nullptr || decimals < 0) return 0;
    const auto result = std::to_chars(buffer, buffer + capacity, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return 0;
    return static_cast<std::size_t>(result.ptr - buffer);
}

void AppendFixed(std::string& text, double value, int decimals) {
    // The integral part of a double has at most 309 digits; sign, point and decimals come on top.
    char buffer[400 + 64];
    if (decimals > 64) decimals = 64;
    const std::size_t length = FormatFixed(buffer, sizeof buffer, value, decimals);
    text.append(buffer, length);
}

namespace {
// The C locale as an object of its own, so reading never depends on the process locale.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}
}  // namespace

double ParseCDouble(const char* text, const char** end) {
    if (text == nullptr) {
        if (end) *end = nullptr;
        return 0;
    }
    char* stop = nullptr;
    const locale_t c = CLocale();
    // newlocale only fails when memory is exhausted; the plain conversion is then the best we have.
    const double value = c != static_cast<locale_t>(0) ? strtod_l(text, &stop, c) : std::strtod(text, &stop);
    if (end) *end = stop;
    return value;
}
