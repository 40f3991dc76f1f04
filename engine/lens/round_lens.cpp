/*
 * Implements the round lens: its factory, placing the ring from a photograph's size, rescaling and
 * range repair of that geometry, cloning, and the lock XML. SetImage places the ring the first
 * time and later passes size changes to Rescale. Normalize repairs edited or loaded values.
 * ReadXml and WriteXml move the same ten lock fields in the same order. The profile supplies the
 * radius ratio and, at creation, the vertical limits.
 */
#include "lens/round_lens.h"

#include "picture/bitmap.h"
#include "xml/xml_element.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr double kDefaultRadiusRatio = 0.3;

// Brings an angle into [0, 2π) as v − floor(v / 2π)·2π. For a tiny negative v that formula gives
// 2π itself after rounding, which is outside the range: that case is 0. Not a number becomes 0.
double WrapIntoTurn(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 0 && v < kLensTwoPi) return v;
    const double wrapped = v - std::floor(v / kLensTwoPi) * kLensTwoPi;
    return (wrapped >= 0 && wrapped < kLensTwoPi) ? wrapped : 0;
}

double ClampElevation(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, -kLensHalfPi, kLensHalfPi);
}

}  // namespace

RoundLens::RoundLens() { dAngleNorthDirection = kLensHalfPi; }

RoundLens::~RoundLens() { ReleaseAndClear(profile_); }

// A null profile is refused before anything is allocated. The vertical limits are copied here
// once, so later changes to the profile's values do not reach the lens.
RoundLens* CreateRoundLens(RoundLensProfile* profile) {
    if (profile == nullptr) return nullptr;
    RoundLens* lens = new (std::nothrow) RoundLens();
    if (lens == nullptr) return nullptr;
    lens->SetProfile(profile);
    lens->dAngleAbove = profile->dAngleAbove;
    lens->dAngleBelow = profile->dAngleBelow;
    return lens;
}

void RoundLens::SetProfile(RoundLensProfile* profile) {
    AssignRef(profile_, profile);
}

RoundLensProfile* RoundLens::GetProfile() const {
    return Retained(profile_);
}

double RoundLens::RadiusRatio() const { return profile_ ? profile_->dRadiusRatio : kDefaultRadiusRatio; }

void RoundLens::SetImage(Bitmap24* photo) {
    // ReplacePhoto is called before the checks, so it also runs for a null or empty photo, whose
    // geometry is then left as it is.
    ReplacePhoto(photo);
    if (photo == nullptr) return;
    const int w = photo->Width(), h = photo->Height();
    // A picture without pixels says nothing about the lens; the geometry stays as it is.
    if (w <= 0 || h <= 0) return;
    // Either radius at 0 means there is no geometry yet. For 1000×800 and ratio 0.3 this gives
    // centre (500, 400), outer 400 and inner trunc(0.3 × 400) = 120. Integer halving drops the odd
    // row of a height of 801.
    if (nRadiusInner == 0 || nRadiusOuter == 0) {
        ptCenter = {w / 2, h / 2};
        nRadiusOuter = h / 2;
        nRadiusInner = TruncToInt32(RadiusRatio() * (h / 2));
        sizeImage = {w, h};
    } else if (sizeImage.cx != 0 && sizeImage.cy != 0) {
        Rescale(w, h);
    }
}

int RoundLens::Rescale(int width, int height) {
    if (!RescaleGeometry(width, height, &nRadiusInner)) return 0;
    // For outer 300, inner 310 and ratio 0.3, the inner radius becomes 90.
    if (nRadiusInner >= nRadiusOuter) nRadiusInner = TruncToInt32(nRadiusOuter * RadiusRatio());
    return 1;
}

void RoundLens::Normalize() {
    const Bitmap24* photo = Photo();
    if (photo == nullptr || photo->Width() <= 0 || photo->Height() <= 0) return;
    ptCenter.x = std::clamp(ptCenter.x, 0, photo->Width() - 1);
    ptCenter.y = std::clamp(ptCenter.y, 0, photo->Height() - 1);
    // −INT32_MIN does not exist; the largest radius stands in for it.
    if (nRadiusInner < 0)
        nRadiusInner = nRadiusInner == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                                                : -nRadiusInner;
    // Inner 500 with outer 400 gives outer 501. At INT32_MAX the inner radius steps down first, so
    // the +1 cannot overflow.
    if (nRadiusInner >= nRadiusOuter) {
        if (nRadiusInner == std::numeric_limits<std::int32_t>::max()) --nRadiusInner;
        nRadiusOuter = nRadiusInner + 1;
    }
    dAngleNorthDirection = WrapIntoTurn(dAngleNorthDirection);
    dAngleRight = WrapIntoTurn(dAngleRight);
    dAngleLeft = WrapIntoTurn(dAngleLeft);
    dAngleAbove = ClampElevation(dAngleAbove);
    dAngleBelow = ClampElevation(dAngleBelow);
    if (dAngleBelow > dAngleAbove) std::swap(dAngleAbove, dAngleBelow);
}

// Copies the base geometry plus the two fields this class adds. The profile is cloned rather than
// shared; if that clone fails, the half-made copy is released and null returned.
RoundLens* RoundLens::Clone() const {
    RoundLens* copy = new (std::nothrow) RoundLens();
    if (copy == nullptr) return nullptr;
    CopyGeometryTo(*copy);
    copy->nRadiusInner = nRadiusInner;
    copy->bReverseVertical = bReverseVertical;
    if (profile_) {
        copy->profile_ = profile_->Clone();
        if (copy->profile_ == nullptr) {
            copy->Release();
            return nullptr;
        }
    }
    return copy;
}

int RoundLens::SaveLock(XmlDocument* document) const { return SaveLockDocument(document, "RoundLensLock", *this); }

int RoundLens::LoadLock(XmlDocument* document) { return LoadLockDocument(document, *this); }

// The byte size of the whole object, base class included.
int RoundLens::GetParameterBlockSize() const { return static_cast<int>(sizeof(RoundLens)); }

// Values are read straight into the members in order, and the first missing one returns 0, so
// earlier fields may already hold their new values.
int RoundLens::ReadXml(XmlElement* e) {
    if (e == nullptr) return 0;
    std::int32_t reverse = 0;
    if (!ReadLockInt(e, "ptCenter.x", ptCenter.x) || !ReadLockInt(e, "ptCenter.y", ptCenter.y) ||
        !ReadLockInt(e, "nRadiusInner", nRadiusInner) || !ReadLockInt(e, "nRadiusOuter", nRadiusOuter) ||
        !ReadLockDouble(e, "dAngleNorthDirection", dAngleNorthDirection) || !ReadLockDouble(e, "dAngleRight", dAngleRight) ||
        !ReadLockDouble(e, "dAngleLeft", dAngleLeft) || !ReadLockDouble(e, "dAngleAbove", dAngleAbove) ||
        !ReadLockDouble(e, "dAngleBelow", dAngleBelow) || !ReadLockInt(e, "bReverseVertical", reverse))
        return 0;
    // Any non-zero stored value reads as 1.
    bReverseVertical = reverse != 0 ? 1 : 0;
    // The recorded photo size is optional; a missing value keeps the one we have.
    return ReadRecordedSize(e, sizeImage) ? 1 : 0;
}

// Writes the same fields as ReadXml plus nLensType, stopping at the first failed write.
int RoundLens::WriteXml(XmlElement* e) const {
    if (e == nullptr) return 0;
    if (!WriteLockInt(e, "ptCenter.x", ptCenter.x) || !WriteLockInt(e, "ptCenter.y", ptCenter.y) ||
        !WriteLockInt(e, "nRadiusInner", nRadiusInner) || !WriteLockInt(e, "nRadiusOuter", nRadiusOuter) ||
        !WriteLockDouble(e, "dAngleNorthDirection", dAngleNorthDirection) || !WriteLockDouble(e, "dAngleRight", dAngleRight) ||
        !WriteLockDouble(e, "dAngleLeft", dAngleLeft) || !WriteLockDouble(e, "dAngleAbove", dAngleAbove) ||
        !WriteLockDouble(e, "dAngleBelow", dAngleBelow) || !WriteLockInt(e, "bReverseVertical", bReverseVertical != 0 ? 1 : 0) ||
        !WriteLockInt(e, "nLensType", kLensTypeRound))
        return 0;
    return WriteRecordedSize(e, sizeImage) ? 1 : 0;
}
