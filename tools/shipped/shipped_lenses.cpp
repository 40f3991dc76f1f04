/*
 * Writes the shipped lens files: for each lens, a profile document with its extra keys and a
 * LensLock defaults text, plus one fixed pair for the snapshot library. Curve values come from
 * ProjectionCurve through ShippedCurve before a profile is saved. The Save functions return 0 or
 * an error code, and the Write wrappers turn that into a bool.
 */
#include "shipped_lenses.h"

#include "error_codes.h"
#include "file.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <cmath>
#include <cstdio>

void ProjectionCurve(LensProjection projection, double rimAngle, double values[kCurvePoints]) {
    for (int i = 0; i < kCurvePoints; ++i) {
        // Samples are taken at angle fractions i / 10. For the equisolid 95° lens (1.658 rad), t =
        // 0.5 gives sin 0.415 / sin 0.829 ≈ 0.546.
        const double t = i / 10.0;
        switch (projection) {
        case LensProjection::Equidistant: values[i] = t; break;
        case LensProjection::Equisolid: values[i] = std::sin(t * rimAngle / 2) / std::sin(rimAngle / 2); break;
        case LensProjection::Stereographic: values[i] = std::tan(t * rimAngle / 2) / std::tan(rimAngle / 2); break;
        case LensProjection::Orthographic: values[i] = std::sin(t * rimAngle) / std::sin(rimAngle); break;
        }
    }
}

void ShippedCurve(const ShippedLens& lens, double values[kCurvePoints]) {
    // Round lenses always get the straight curve, so the rim angle passed for them has no effect.
    ProjectionCurve(lens.viewType == 3 ? LensProjection::Equidistant : lens.projection, lens.angleAbove, values);
}

namespace {

int SaveWithKeys(LensProfile& profile, const ShippedLens& lens, const std::string& path) {
    auto document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    // Every failure before the save is reported as kNotEnoughMemory; only the file save returns
    // its own code.
    if (!document || profile.SaveProfile(document.get()) == 0) return win_error::kNotEnoughMemory;
    auto root = Ref<XmlElement>::Adopt(document->GetRoot());
    const std::int32_t viewType = lens.viewType;
    // nViewType is written as a one-element array of 32-bit integers.
    if (!root || root->WriteString("szURL", "") == 0 || root->WriteInts("nViewType", &viewType, 1) == 0)
        return win_error::kNotEnoughMemory;
    document->SetFileName(path.c_str());
    return document->Save();
}

}  // namespace

int SaveLensInformationFile(const ShippedLens& lens, const std::string& path) {
    // viewType 3 builds a round profile with the ring fields. Every other type, the ordinary lens
    // included, is saved as a fisheye profile that carries only the rim angle.
    if (lens.viewType == 3) {
        auto profile = Ref<RoundLensProfile>::Adopt(CreateRoundLensProfile());
        if (!profile) return win_error::kNotEnoughMemory;
        profile->dRadiusRatio = lens.radiusRatio;
        profile->dAngleAbove = lens.angleAbove;
        profile->dAngleBelow = lens.angleBelow;
        profile->bMirror = lens.mirror ? 1 : 0;
        ShippedCurve(lens, profile->dCurveArray);
        profile->SetLensName(lens.name);
        profile->bDontConvert = lens.dontConvert ? 1 : 0;
        return SaveWithKeys(*profile, lens, path);
    }
    auto profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
    if (!profile) return win_error::kNotEnoughMemory;
    profile->dAngleAbove = lens.angleAbove;
    ShippedCurve(lens, profile->dCurveArray);
    profile->SetLensName(lens.name);
    profile->bDontConvert = lens.dontConvert ? 1 : 0;
    return SaveWithKeys(*profile, lens, path);
}

int SaveLensDefaultsFile(const ShippedLens& lens, const std::string& path) {
    char text[512];
    const int n = std::snprintf(text, sizeof text,
                                "; Where the lens circle lies on a new photograph, as fractions of the photograph:\n"
                                "; centre (x from the left, y from the bottom) and radii of half the shorter side.\n"
                                "[LensLock]\nLensCenterX=%.4f\nLensCenterY=%.4f\nLensIRadius=%.4f\nLensORadius=%.4f\n",
                                lens.centerX, lens.centerY, lens.innerRadius, lens.outerRadius);
    // A negative result, or a text that did not fit in the 512-byte buffer, is rejected rather
    // than written truncated.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text) return win_error::kInvalidParameter;
    return WriteFileAtomically(path.c_str(), text, static_cast<std::size_t>(n));
}

bool WriteLensInformationFile(const ShippedLens& lens, const std::string& path) {
    return SaveLensInformationFile(lens, path) == 0;
}

bool WriteLensDefaultsFile(const ShippedLens& lens, const std::string& path) {
    return SaveLensDefaultsFile(lens, path) == 0;
}

bool WriteSnapshotLensFiles(const std::string& folder) {
    auto profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
    if (!profile) return false;
    profile->SetLensName("魚眼レンズ 180° 等距離射影");
    auto document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    if (!document || profile->SaveProfile(document.get()) == 0) return false;
    document->SetFileName((folder + "/lens.ivl").c_str());
    if (document->Save() != 0) return false;
    // This file has a single LensRadius key, unlike the inner and outer radii written in the
    // per-lens defaults files.
    static const char kLensLock[] = "[LensLock]\nLensCenterX=0.5\nLensCenterY=0.5\nLensRadius=1.0\n";
    // Subtracting 1 from sizeof leaves out the terminating NUL.
    return WriteFileAtomically((folder + "/LensLock.ini").c_str(), kLensLock, sizeof kLensLock - 1) == 0;
}
