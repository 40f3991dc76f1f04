/*
 * Reads, writes and creates the fisheye lens profile. ReadXml checks each field in a fixed order
 * and returns 0 at the first one that fails. Clone and CreateFisheyeLensProfile both rebuild the
 * curve and release the new object when that fails, so they hand out either a profile with a built
 * curve or null.
 */
#include "lens/lens_profile.h"

#include <new>

namespace {
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
// π/2 and π printed with 15 decimals read back a few units of the last place above themselves.
constexpr double kAngleSlack = 1e-9;
}  // namespace

int FisheyeLensProfile::SaveProfile(XmlDocument* document) const {
    return SaveProfileAs(document, "FisheyeLensProfile");
}

FisheyeLensProfile* FisheyeLensProfile::Clone() const {
    auto* copy = new (std::nothrow) FisheyeLensProfile(*this);
    if (copy == nullptr) return nullptr;
    // The copy constructor copies the values, and the curve is then built again for the copy; a
    // failed build releases the copy instead of returning it half made.
    if (!copy->BuildCurve()) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

int FisheyeLensProfile::ReadXml(XmlElement* element) {
    if (element == nullptr) return 0;
    ClearReadProblem();
    // The rim angle divides every angle of the conversion: it must be positive (and wide enough to
    // show), and a lens sees at most the whole sphere.
    if (!ReadRequiredDouble(element, "dAngleAbove", dAngleAbove, kLeastLensSpan, kPi + kAngleSlack))
        return 0;
    if (!ReadCurveValues(element)) return 0;
    if (!ReadLensName(element)) return 0;
    // Both visible angles must lie within ±π/2, widened by the same slack as the rim angle.
    if (!ReadRequiredDouble(element, "dVisibleAngleAbove", dVisibleAngleAbove, -kHalfPi - kAngleSlack,
                            kHalfPi + kAngleSlack))
        return 0;
    if (!ReadRequiredDouble(element, "dVisibleAngleBelow", dVisibleAngleBelow, -kHalfPi - kAngleSlack,
                            kHalfPi + kAngleSlack))
        return 0;
    // Written as a negation so that equal angles are refused as well as reversed ones.
    if (!(dVisibleAngleAbove > dVisibleAngleBelow)) {
        Refuse("dVisibleAngleAbove", "does not lie above dVisibleAngleBelow");
        return 0;
    }
    if (!ReadOptionalDouble(element, "dVisibleAngleLeft", dVisibleAngleLeft)) return 0;
    if (!ReadOptionalDouble(element, "dVisibleAngleRight", dVisibleAngleRight)) return 0;
    if (!ReadOptionalFlag(element, "bDontConvert", bDontConvert)) return 0;
    if (!ReadPanoramaAngles(element)) return 0;
    return 1;
}

int FisheyeLensProfile::WriteXml(XmlElement* element) const {
    if (element == nullptr) return 0;
    // The && chain stops at the first failed write, so a failure can leave the element with only
    // the earlier fields.
    const bool written = WriteDouble(element, "dAngleAbove", dAngleAbove) && WriteCurveValues(element) &&
                         WriteLensName(element) && WriteInt(element, "nLensType", kLensTypeFisheye) &&
                         WriteDouble(element, "dVisibleAngleAbove", dVisibleAngleAbove) &&
                         WriteDouble(element, "dVisibleAngleBelow", dVisibleAngleBelow) &&
                         WriteDouble(element, "dVisibleAngleLeft", dVisibleAngleLeft) &&
                         WriteDouble(element, "dVisibleAngleRight", dVisibleAngleRight) &&
                         WriteFlag(element, "bDontConvert", bDontConvert) &&
                         WriteDouble(element, "dAngleLeft", dAngleLeft) &&
                         WriteDouble(element, "dAngleRight", dAngleRight);
    return written ? 1 : 0;
}

FisheyeLensProfile* CreateFisheyeLensProfile() {
    auto* profile = new (std::nothrow) FisheyeLensProfile();
    if (profile == nullptr) return nullptr;
    if (!profile->BuildCurve()) {
        profile->Release();
        return nullptr;
    }
    return profile;
}
