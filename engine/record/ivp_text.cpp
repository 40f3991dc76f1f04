#include "record/ivp_text.h"

#include "xml/number_text.h"

#include <cmath>
#include <cstring>

namespace {

// The 16 scalar fields in the order of the text.
double PanoramaView::*const kIvpFields[kIvpFieldCount] = {
    &PanoramaView::dAngleRight,         &PanoramaView::dAngleLeft,
    &PanoramaView::dAngleAbove,         &PanoramaView::dAngleBelow,
    &PanoramaView::dVisibleAngleAbove,  &PanoramaView::dVisibleAngleBelow,
    &PanoramaView::dVisibleAngleLeft,   &PanoramaView::dVisibleAngleRight,
    &PanoramaView::dViewerHorizontalAngle, &PanoramaView::dViewerVerticalAngle,
    &PanoramaView::dViewerZoomRatio,    &PanoramaView::dRadiusAngle,
    &PanoramaView::dShadeRatioAbove,    &PanoramaView::dShadeRatioBelow,
    &PanoramaView::dShadeRatioLeft,     &PanoramaView::dShadeRatioRight,
};

constexpr int kIvpDecimals = 15;
constexpr std::size_t kIvpValueCount = kIvpFieldCount + kCurvePoints;

double& ValueAt(PanoramaView& view, std::size_t index) {
    return index < kIvpFieldCount ? view.*kIvpFields[index] : view.dCurveArray[index - kIvpFieldCount];
}

double ValueAt(const PanoramaView& view, std::size_t index) {
    return index < kIvpFieldCount ? view.*kIvpFields[index] : view.dCurveArray[index - kIvpFieldCount];
}

// One "%19.15f\n" line at `line`; false when the value needs more than 19 characters.
bool PrintLine(char* line, double value) {
    if (!std::isfinite(value)) return false;
    char number[64];
    const std::size_t length = FormatFixed(number, sizeof number, value, kIvpDecimals);
    if (length == 0 || length > kIvpNumberWidth) return false;
    const std::size_t pad = kIvpNumberWidth - length;
    std::memset(line, ' ', pad);
    std::memcpy(line + pad, number, length);
    line[kIvpNumberWidth] = '\n';
    return true;
}

}  // namespace

void ResetPanoramaViewForIvp(PanoramaView& view) {
    const PanoramaView reset;
    for (std::size_t i = 0; i < kIvpFieldCount; ++i) view.*kIvpFields[i] = reset.*kIvpFields[i];
}

bool BuildIvpText(const PanoramaView& view, std::string& text) {
    std::string built(kIvpTextSize, ' ');
    std::memcpy(built.data(), kIvpMagic, kIvpMagicSize);
    for (std::size_t i = 0; i < kIvpValueCount; ++i) {
        if (!PrintLine(built.data() + kIvpMagicSize + i * kIvpLineSize, ValueAt(view, i))) return false;
    }
    text = std::move(built);
    return true;
}

bool ParseIvpText(const char* text, std::size_t length, PanoramaView& view) {
    if (text == nullptr) return false;
    ResetPanoramaViewForIvp(view);
    if (length < kIvpMagicSize || std::memcmp(text, kIvpMagic, kIvpMagicSize) != 0) return false;
    // Read into a copy so that a refused text cannot leave half of its curve behind.
    PanoramaView parsed = view;
    std::size_t position = kIvpMagicSize;
    for (std::size_t i = 0; i < kIvpValueCount && length - position >= kIvpLineSize; ++i) {
        // Each value is read from its own 20 bytes, the last (its line feed) replaced by the end.
        char field[kIvpLineSize];
        std::memcpy(field, text + position, kIvpLineSize);
        field[kIvpLineSize - 1] = '\0';
        const double value = ParseCDouble(field);
        // "nan", "inf" or an overflowing exponent would reach the projection's arithmetic
        // unchecked; no writer produces them, so the text is refused as damaged.
        if (!std::isfinite(value)) return false;
        ValueAt(parsed, i) = value;
        position += kIvpLineSize;
    }
    view = parsed;
    return true;
}
