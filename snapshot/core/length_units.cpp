/*
 * Converts between micrometre lengths and the text shown or typed in the layout fields.
 * FormatLength scales a length to centimetres, inches or pixels and hands it to FixedText, which
 * rounds half up to a fixed number of decimals using integer arithmetic, so the text does not
 * depend on the locale or on printf. ParseLength trims blanks, reads the number with from_chars
 * and converts it back to micrometres. UpdateLengthFromText wraps ParseLength to report whether a
 * field's value changed. The name functions pick a unit's strings by offsetting from the
 * centimetre strings.
 */
#include "length_units.h"

#include "snapshot_strings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace snapshot {

namespace {

// Values beyond this are not lengths anyone lays out; they are shown capped instead of
// overflowing the integer text.
constexpr double kLargestShownValue = 1e15;

// Works in whole units of 10^-decimals. For example, 1.2345 cm with one decimal is scaled to
// 12.345 and rounded to 12, then split into 12 / 10 = 1 and 12 % 10 = 2, giving "1.2". Building
// the text from integers keeps the decimal point a dot.
std::string FixedText(double value, int decimals) {
    double scaled = value;
    long long unit = 1;
    for (int i = 0; i < decimals; ++i) {
        scaled *= 10;
        unit *= 10;
    }
    // Infinity or NaN shows as zero. The clamp keeps the value inside long long before the cast.
    if (!std::isfinite(scaled)) scaled = 0;
    scaled = std::clamp(scaled, -kLargestShownValue, kLargestShownValue);
    const long long rounded = static_cast<long long>(std::floor(scaled + 0.5));
    // The sign is written separately, so both parts come from the magnitude. With one decimal,
    // -0.06 rounds to -1 and shows "-0.1", while -0.04 rounds to 0 and shows "0.0".
    const unsigned long long magnitude = rounded < 0 ? static_cast<unsigned long long>(-rounded)
                                                     : static_cast<unsigned long long>(rounded);
    std::string text = rounded < 0 ? "-" : "";
    text += std::to_string(magnitude / static_cast<unsigned long long>(unit));
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % static_cast<unsigned long long>(unit));
        text += '.';
        // Left-pads the fraction with zeros to `decimals` digits, so 105 hundredths of an inch
        // shows "1.05" and not "1.5".
        text += std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string FormatLength(int um, int unit, int resolution) {
    switch (unit) {
    case kUnitInch:
        return FixedText(um * kInchesPerMicrometre, 2);
    case kUnitPixel:
        return FixedText(um * static_cast<double>(resolution) * kInchesPerMicrometre, 0);
    default:
        return FixedText(um * 0.0001, 1);
    }
}

std::optional<int> ParseLength(const std::string& text, int unit, int resolution) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    if (begin == end) return std::nullopt;
    double value = 0;
    // from_chars reads the C format whatever the process locale says about decimal commas.
    const auto result = std::from_chars(text.data() + begin, text.data() + end, value, std::chars_format::general);
    // Characters left after the number, as in "2cm", refuse the whole text.
    if (result.ec != std::errc() || result.ptr != text.data() + end) return std::nullopt;
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    double um;
    switch (unit) {
    case kUnitInch:
        um = value * 25400;
        break;
    case kUnitPixel:
        if (resolution <= 0) return std::nullopt;
        um = value * 25400 / resolution;
        break;
    default:
        um = value * 10000;
        break;
    }
    // For example, "2.5" in centimetres is 25000, and "96" pixels at 96 dpi is 25400. The cast
    // drops fractions of a micrometre.
    if (um >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(um);
}

bool UpdateLengthFromText(const std::string& text, int unit, int resolution, int& um) {
    const std::optional<int> value = ParseLength(text, unit, resolution);
    if (!value || *value == um) return false;
    um = *value;
    return true;
}

namespace {
// Any value other than inch or pixel maps to centimetres, matching FormatLength's default case.
int UnitIndex(int unit) { return unit == kUnitInch || unit == kUnitPixel ? unit : kUnitCentimetre; }
}  // namespace

QString UnitListName(int unit) { return SnapshotText(snapshot_string::kUnitCentimetre + UnitIndex(unit)); }

QString UnitShortName(int unit) { return SnapshotText(snapshot_string::kUnitShortCentimetre + UnitIndex(unit)); }

QString ResolutionLabel(int unit) {
    return SnapshotText(snapshot_string::kResolutionLabel).replace(QStringLiteral("%s"), UnitListName(unit));
}

}  // namespace snapshot
