/*
 * Reads, writes, clones and creates round lens profiles. ReadXml checks each value's range as it
 * reads and refuses at the first bad one. Clone and CreateRoundLensProfile both build the curve
 * and release the profile when that fails, so a profile they return always has a built curve.
 */
#include "lens/lens_profile.h"

#include <cmath>
#include <new>

namespace {
constexpr double kHalfPi = 1.5707963267948966;
// π/2 printed with 15 decimals reads back a few units of the last place above π/2.
constexpr double kAngleSlack = 1e-9;
}  // namespace

int RoundLensProfile::SaveProfile(XmlDocument* document) const { return SaveProfileAs(document, "RoundLensProfile"); }

// The copy takes every member, then its curve is built for it.
RoundLensProfile* RoundLensProfile::Clone() const {
    auto* copy = new (std::nothrow) RoundLensProfile(*this);
    if (copy == nullptr) return nullptr;
    if (!copy->BuildCurve()) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

int RoundLensProfile::ReadXml(XmlElement* element) {
    if (element == nullptr) return 0;
    ClearReadProblem();
    // A ratio of 1 or more leaves no ring; a negative one no inner radius.
    if (!ReadRequiredDouble(element, "dRadiusRatio", dRadiusRatio, 0.0, std::nextafter(1.0, 0.0))) return 0;
    // π/2 plus the slack either way, so a written and reread ±π/2 passes.
    if (!ReadRequiredDouble(element, "dAngleAbove", dAngleAbove, -kHalfPi - kAngleSlack, kHalfPi + kAngleSlack))
        return 0;
    if (!ReadRequiredDouble(element, "dAngleBelow", dAngleBelow, -kHalfPi - kAngleSlack, kHalfPi + kAngleSlack))
        return 0;
    // Written as a negated >= so that a NaN difference is refused as well.
    if (!(dAngleAbove - dAngleBelow >= kLeastLensSpan)) {
        Refuse("dAngleAbove", "does not lie above dAngleBelow (by at least 0.01)");
        return 0;
    }
    // The remaining parts are read in this order, and the first failure returns 0.
    if (!ReadRequiredFlag(element, "bMirror", bMirror)) return 0;
    if (!ReadCurveValues(element)) return 0;
    if (!ReadLensName(element)) return 0;
    if (!ReadOptionalFlag(element, "bDontConvert", bDontConvert)) return 0;
    if (!ReadPanoramaAngles(element)) return 0;
    return 1;
}

int RoundLensProfile::WriteXml(XmlElement* element) const {
    if (element == nullptr) return 0;
    // The && chain stops at the first failed write; nLensType is written here but not read back by
    // ReadXml.
    const bool written = WriteDouble(element, "dRadiusRatio", dRadiusRatio) &&
                         WriteDouble(element, "dAngleAbove", dAngleAbove) &&
                         WriteDouble(element, "dAngleBelow", dAngleBelow) && WriteFlag(element, "bMirror", bMirror) &&
                         WriteCurveValues(element) && WriteLensName(element) &&
                         WriteInt(element, "nLensType", kLensTypeRound) &&
                         WriteFlag(element, "bDontConvert", bDontConvert) &&
                         WriteDouble(element, "dAngleLeft", dAngleLeft) &&
                         WriteDouble(element, "dAngleRight", dAngleRight);
    return written ? 1 : 0;
}

RoundLensProfile* CreateRoundLensProfile() {
    auto* profile = new (std::nothrow) RoundLensProfile();
    if (profile == nullptr) return nullptr;
    if (!profile->BuildCurve()) {
        profile->Release();
        return nullptr;
    }
    return profile;
}
