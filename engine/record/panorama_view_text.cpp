/*
 * Formats a panorama record as one compact XML string: a declaration, a PanoramaView element, and
 * one child element per value, each number printed with 14 decimals. The curve becomes a run of
 * sibling elements all named dCurveArray, one per point in array order. The viewer direction and
 * zoom are not part of this text.
 */
#include "xml/number_text.h"
#include "record/panorama.h"

namespace {

constexpr int kCompactDecimals = 14;

// Appends <name>value</name> with no whitespace, e.g. <dAngleLeft>3.14159265358979</dAngleLeft>
// for π.
void AppendElement(std::string& text, const char* name, double value) {
    text += '<';
    text += name;
    text += '>';
    AppendFixed(text, value, kCompactDecimals);
    text += "</";
    text += name;
    text += '>';
}

}  // namespace

std::string FormatPanoramaViewText(const PanoramaView& view) {
    std::string text = "<?xml version=\"1.0\"?><PanoramaView>";
    AppendElement(text, "dAngleRight", view.dAngleRight);
    AppendElement(text, "dAngleLeft", view.dAngleLeft);
    AppendElement(text, "dAngleAbove", view.dAngleAbove);
    AppendElement(text, "dAngleBelow", view.dAngleBelow);
    AppendElement(text, "dVisibleAngleRight", view.dVisibleAngleRight);
    AppendElement(text, "dVisibleAngleLeft", view.dVisibleAngleLeft);
    AppendElement(text, "dVisibleAngleAbove", view.dVisibleAngleAbove);
    AppendElement(text, "dVisibleAngleBelow", view.dVisibleAngleBelow);
    AppendElement(text, "dRadiusAngle", view.dRadiusAngle);
    AppendElement(text, "dShadeRatioRight", view.dShadeRatioRight);
    AppendElement(text, "dShadeRatioLeft", view.dShadeRatioLeft);
    AppendElement(text, "dShadeRatioAbove", view.dShadeRatioAbove);
    AppendElement(text, "dShadeRatioBelow", view.dShadeRatioBelow);
    for (double value : view.dCurveArray) AppendElement(text, "dCurveArray", value);
    text += "</PanoramaView>";
    return text;
}
