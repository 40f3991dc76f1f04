#include "lens/fisheye_lens.h"

#include "picture/bitmap.h"
#include "xml/xml_element.h"

#include <algorithm>
#include <cmath>
#include <new>

FisheyeLens::~FisheyeLens() { ReleaseAndClear(profile_); }

FisheyeLens* CreateFisheyeLens(FisheyeLensProfile* profile) {
    if (profile == nullptr) return nullptr;
    FisheyeLens* lens = new (std::nothrow) FisheyeLens();
    if (lens == nullptr) return nullptr;
    lens->SetProfile(profile);
    const double theta = profile->dAngleAbove;
    lens->dAngleRight = kLensTwoPi - theta;
    lens->dAngleLeft = theta;
    lens->dAngleAbove = theta < kLensHalfPi ? theta : kLensHalfPi;
    lens->dAngleBelow = -lens->dAngleAbove;
    return lens;
}

void FisheyeLens::SetProfile(FisheyeLensProfile* profile) {
    AssignRef(profile_, profile);
}

FisheyeLensProfile* FisheyeLens::GetProfile() const {
    return Retained(profile_);
}

void FisheyeLens::SetImage(Bitmap24* photo) {
    ReplacePhoto(photo);
    if (photo == nullptr) return;
    const int w = photo->Width(), h = photo->Height();
    // A picture without pixels says nothing about the lens; the geometry stays as it is.
    if (w <= 0 || h <= 0) return;
    if (nRadiusOuter == 0) {
        sizeImage = {w, h};
        ptCenter = {w / 2, h / 2};
        nRadiusOuter = h / 2;
    } else if (sizeImage.cx != 0 && sizeImage.cy != 0) {
        Rescale(w, h);
    }
}

int FisheyeLens::Rescale(int width, int height) { return RescaleGeometry(width, height, nullptr) ? 1 : 0; }

namespace {

// The azimuth at which the photo's edge, `side` pixels from the centre, cuts the image circle of
// radius r (θ at the rim), as seen from the optical axis. dT and dB are the distances to the top
// and bottom edges: when the circle crosses them too, the highest visible point decides.
double EdgeAngle(double side, double r, double theta, double dT, double dB) {
    const double t = std::sqrt(r * r - side * side);
    if (dT > t || dB > t) return std::atan2(std::sin(theta) * side, std::cos(theta) * r);
    const double far = std::max(dT, dB);
    const double u = std::sqrt(far * far + side * side);
    const double phi = theta * u / r;
    return std::atan2(std::sin(phi) * side, u * std::cos(phi));
}

}  // namespace

int FisheyeLens::UpdateAngles() {
    const Bitmap24* photo = Photo();
    if (photo == nullptr || profile_ == nullptr) return 0;
    const int w = photo->Width(), h = photo->Height();
    if (ptCenter.x < 0 || ptCenter.x >= w || ptCenter.y < 0 || ptCenter.y >= h) return 0;
    const double theta = profile_->dAngleAbove;
    if (!std::isfinite(theta)) return 0;

    const double r = nRadiusOuter, cx = ptCenter.x, cy = ptCenter.y;
    const double dT = static_cast<double>(h) - cy, dB = cy;
    // Every division by r below sits behind a comparison that a radius ≤ 0 fails (dT > 0, dB ≥ 0,
    // cx ≥ 0 and w − cx > 0 here), so a degenerate radius leaves the profile's full range.
    double above = dT < r ? dT * theta / r : theta;
    double below = cy < r ? -(cy * theta / r) : -theta;
    dAngleAbove = std::min(above, kLensHalfPi);
    dAngleBelow = std::max(below, -kLensHalfPi);

    dAngleLeft = cx >= r ? theta : EdgeAngle(cx, r, theta, dT, dB);
    const double dR = static_cast<double>(w) - cx;
    dAngleRight = kLensTwoPi - (dR >= r ? theta : EdgeAngle(dR, r, theta, dT, dB));
    return 1;
}

FisheyeLens* FisheyeLens::Clone() const {
    FisheyeLens* copy = new (std::nothrow) FisheyeLens();
    if (copy == nullptr) return nullptr;
    CopyGeometryTo(*copy);
    if (profile_) {
        copy->profile_ = profile_->Clone();
        if (copy->profile_ == nullptr) {
            copy->Release();
            return nullptr;
        }
    }
    return copy;
}

int FisheyeLens::SaveLock(XmlDocument* document) const {
    return SaveLockDocument(document, "FisheyeLensLock", *this);
}

int FisheyeLens::LoadLock(XmlDocument* document) { return LoadLockDocument(document, *this); }

int FisheyeLens::GetParameterBlockSize() const { return static_cast<int>(sizeof(FisheyeLens)); }

int FisheyeLens::ReadXml(XmlElement* e) {
    if (e == nullptr) return 0;
    if (!ReadLockInt(e, "ptCenter.x", ptCenter.x) || !ReadLockInt(e, "ptCenter.y", ptCenter.y) ||
        !ReadLockInt(e, "nRadiusOuter", nRadiusOuter) ||
        !ReadLockDouble(e, "dAngleNorthDirection", dAngleNorthDirection) ||
        !ReadLockDouble(e, "dAngleRight", dAngleRight) || !ReadLockDouble(e, "dAngleLeft", dAngleLeft) ||
        !ReadLockDouble(e, "dAngleAbove", dAngleAbove) || !ReadLockDouble(e, "dAngleBelow", dAngleBelow))
        return 0;
    return ReadRecordedSize(e, sizeImage) ? 1 : 0;
}

int FisheyeLens::WriteXml(XmlElement* e) const {
    if (e == nullptr) return 0;
    if (!WriteLockInt(e, "ptCenter.x", ptCenter.x) || !WriteLockInt(e, "ptCenter.y", ptCenter.y) ||
        !WriteLockInt(e, "nRadiusOuter", nRadiusOuter) ||
        !WriteLockDouble(e, "dAngleNorthDirection", dAngleNorthDirection) ||
        !WriteLockDouble(e, "dAngleRight", dAngleRight) || !WriteLockDouble(e, "dAngleLeft", dAngleLeft) ||
        !WriteLockDouble(e, "dAngleAbove", dAngleAbove) || !WriteLockDouble(e, "dAngleBelow", dAngleBelow) ||
        !WriteLockInt(e, "nLensType", kLensTypeFisheye))
        return 0;
    return WriteRecordedSize(e, sizeImage) ? 1 : 0;
}
