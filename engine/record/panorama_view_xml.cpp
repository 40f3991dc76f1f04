/*
 * Reads and writes a panorama record as named child elements of an XML element, in a fixed field
 * order. The four edge angles are required; the other fields come in optional groups whose leading
 * element decides whether the rest are read or reset to 0. Writing follows the same groups, so a
 * written record reads back through them. Reads go straight into the caller's record.
 */
#include "record/panorama.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <string_view>
#include <utility>

namespace {

// Outcome of one typed read: the element is there (and its value taken), missing, or damaged
// (a number that is not finite, or a document that cannot be read).
enum class Got { kValue, kMissing, kDamaged };

// A negative result from ReadDoubles counts as damaged, 0 as missing, and any positive count as a
// value taken into field.
Got ReadOne(XmlElement& element, const char* name, double& field) {
    const int result = element.ReadDoubles(name, &field, 1, 0);
    if (result < 0) return Got::kDamaged;
    return result == 0 ? Got::kMissing : Got::kValue;
}

// The record's fields in the reading order, with the optional groups of the stored form.
bool ReadFields(XmlElement& pv, PanoramaView& view) {
    auto required = [&pv](const char* name, double& field) { return ReadOne(pv, name, field) == Got::kValue; };

    if (!required("dAngleRight", view.dAngleRight) || !required("dAngleLeft", view.dAngleLeft) ||
        !required("dAngleAbove", view.dAngleAbove) || !required("dAngleBelow", view.dAngleBelow))
        return false;

    // Visible limits: the vertical pair decides whether the horizontal pair is looked at at all.
    switch (ReadOne(pv, "dVisibleAngleAbove", view.dVisibleAngleAbove)) {
        case Got::kDamaged: return false;
        // Without dVisibleAngleAbove, the vertical pair is reset to no limit and
        // dVisibleAngleBelow is not looked at. The horizontal pair keeps whatever the record held.
        case Got::kMissing:
            view.dVisibleAngleAbove = 0;
            view.dVisibleAngleBelow = 0;
            break;
        case Got::kValue:
            // Once the top limit is present the bottom one must be too. Only then is the
            // horizontal pair read, under the same rule.
            if (!required("dVisibleAngleBelow", view.dVisibleAngleBelow)) return false;
            switch (ReadOne(pv, "dVisibleAngleLeft", view.dVisibleAngleLeft)) {
                case Got::kDamaged: return false;
                case Got::kMissing:
                    view.dVisibleAngleLeft = 0;
                    view.dVisibleAngleRight = 0;
                    break;
                case Got::kValue:
                    if (!required("dVisibleAngleRight", view.dVisibleAngleRight)) return false;
                    break;
            }
            break;
    }

    switch (ReadOne(pv, "dViewerHorizontalAngle", view.dViewerHorizontalAngle)) {
        case Got::kDamaged: return false;
        // Without a heading, all three viewer values go to 0. A zoom of 0 is what
        // DescribePhotoSphere reads as a record with no view of its own.
        case Got::kMissing:
            view.dViewerHorizontalAngle = 0;
            view.dViewerVerticalAngle = 0;
            view.dViewerZoomRatio = 0;
            break;
        case Got::kValue:
            if (!required("dViewerVerticalAngle", view.dViewerVerticalAngle) ||
                !required("dViewerZoomRatio", view.dViewerZoomRatio))
                return false;
            break;
    }

    switch (ReadOne(pv, "dRadiusAngle", view.dRadiusAngle)) {
        case Got::kDamaged: return false;
        // Without dRadiusAngle the record reads as not fisheye (radius 0), and the four shade
        // ratios are zeroed with it.
        case Got::kMissing:
            view.dRadiusAngle = 0;
            view.dShadeRatioAbove = 0;
            view.dShadeRatioBelow = 0;
            view.dShadeRatioLeft = 0;
            view.dShadeRatioRight = 0;
            break;
        case Got::kValue:
            // Each shade ratio is optional on its own; a missing one keeps its value.
            for (auto [name, field] : {std::pair{"dShadeRatioAbove", &view.dShadeRatioAbove},
                                       std::pair{"dShadeRatioBelow", &view.dShadeRatioBelow},
                                       std::pair{"dShadeRatioLeft", &view.dShadeRatioLeft},
                                       std::pair{"dShadeRatioRight", &view.dShadeRatioRight}}) {
                // All four ratios are looked up even after one is missing; only a damaged value
                // stops the read.
                if (ReadOne(pv, name, *field) == Got::kDamaged) return false;
            }
            break;
    }

    // The curve is optional as a whole; fewer than eleven values fill the first ones only.
    if (pv.ReadDoubles("dCurveArray", view.dCurveArray, kCurvePoints, 0) <= 0) {
        // A result of 0 or below zeroes every point instead of restoring the default ramp, and the
        // read still succeeds.
        for (double& value : view.dCurveArray) value = 0;
    }
    return true;
}

bool WriteOne(XmlElement& element, const char* name, double value) {
    return element.WriteDoubles(name, &value, 1) != 0;
}

}  // namespace

bool ReadPanoramaViewXml(PanoramaView& view, XmlElement* element) {
    if (element == nullptr) return false;
    Ref<XmlElement> pv = Ref<XmlElement>::Adopt(element->GetElement("PanoramaView", 0));
    if (!pv) return false;
    return ReadFields(*pv, view);
}

bool ReadPanoramaViewXmlDocument(PanoramaView& view, XmlDocument* document) {
    if (document == nullptr) return false;
    // The document's own child is its root element: that is the PanoramaView a stored text holds.
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
    if (!root) return false;
    const char* name = root->GetName();
    // A root named PanoramaView is read directly. Any other root, or one without a name, is
    // searched for a PanoramaView child.
    if (name != nullptr && std::string_view(name) == "PanoramaView") return ReadFields(*root, view);
    return ReadPanoramaViewXml(view, root.get());
}

bool WritePanoramaViewXml(const PanoramaView& view, XmlElement* element) {
    if (element == nullptr) return false;
    XmlElement& e = *element;
    if (!WriteOne(e, "dAngleRight", view.dAngleRight) || !WriteOne(e, "dAngleLeft", view.dAngleLeft) ||
        !WriteOne(e, "dAngleAbove", view.dAngleAbove) || !WriteOne(e, "dAngleBelow", view.dAngleBelow))
        return false;
    // Either vertical limit being non-zero writes both. This matches the read, where a missing
    // dVisibleAngleAbove means no limit.
    if (view.dVisibleAngleAbove != 0 || view.dVisibleAngleBelow != 0) {
        if (!WriteOne(e, "dVisibleAngleAbove", view.dVisibleAngleAbove) ||
            !WriteOne(e, "dVisibleAngleBelow", view.dVisibleAngleBelow))
            return false;
        // The horizontal pair is nested here because the reader only looks for it after finding
        // dVisibleAngleAbove; written alone it would be ignored.
        if (view.dVisibleAngleLeft != 0 || view.dVisibleAngleRight != 0) {
            if (!WriteOne(e, "dVisibleAngleLeft", view.dVisibleAngleLeft) ||
                !WriteOne(e, "dVisibleAngleRight", view.dVisibleAngleRight))
                return false;
        }
    }
    // These groups are written unconditionally, so on reading back their leading elements are
    // present and no reset branch is taken.
    if (!WriteOne(e, "dViewerHorizontalAngle", view.dViewerHorizontalAngle) ||
        !WriteOne(e, "dViewerVerticalAngle", view.dViewerVerticalAngle) ||
        !WriteOne(e, "dViewerZoomRatio", view.dViewerZoomRatio) || !WriteOne(e, "dRadiusAngle", view.dRadiusAngle) ||
        !WriteOne(e, "dShadeRatioAbove", view.dShadeRatioAbove) ||
        !WriteOne(e, "dShadeRatioBelow", view.dShadeRatioBelow) ||
        !WriteOne(e, "dShadeRatioLeft", view.dShadeRatioLeft) ||
        !WriteOne(e, "dShadeRatioRight", view.dShadeRatioRight))
        return false;
    return e.WriteDoubles("dCurveArray", view.dCurveArray, kCurvePoints) != 0;
}
