// The round (ring-shaped) lens: its photograph is a ring between an inner and an outer radius
// around a centre; the profile says which elevations lie on the two radii.
#pragma once

#include "lens/lens_model.h"
#include "lens/lens_profile.h"

class RoundLens final : public LensModel {
public:
    ~RoundLens() override;
    bool IsKindOf(int typeId) const override { return typeId == kTypeRoundLens; }

    // A photograph whose lens geometry is unknown (either radius 0) gets the centre of the photo,
    // an outer radius of half its height and the inner radius of the profile's radius ratio; a
    // known geometry with a recorded size follows the new size through Rescale.
    void SetImage(Bitmap24* photo) override;
    [[nodiscard]] bool ConvertToPanorama(Panorama* panorama, int sampleMode) override;
    PanoramaSize GetPanoramaSize() const override;
    RoundLens* Clone() const override;
    [[nodiscard]] int SaveLock(XmlDocument* document) const override;  // root "RoundLensLock"
    [[nodiscard]] int LoadLock(XmlDocument* document) override;
    RoundLensProfile* GetProfile() const override;
    int UpdateAngles() override { return 1; }  // the ring shows its whole range
    // Also keeps the inner radius below the outer one (trunc(outer × radius ratio) otherwise).
    int Rescale(int width, int height) override;

    [[nodiscard]] int ReadXml(XmlElement* element) override;
    [[nodiscard]] int WriteXml(XmlElement* element) const override;
    int GetParameterBlockSize() const override;

    // Keeps `profile` (a reference is taken), releasing the old one.
    void SetProfile(RoundLensProfile* profile);
    // Brings the geometry into range for the attached photograph (nothing without one): centre
    // inside the photo, inner radius non-negative and below the outer one, north and horizontal
    // limits in [0, 2π), vertical limits in [−π/2, π/2] and ordered.
    void Normalize();

    std::int32_t nRadiusInner = 0;
    std::int32_t bReverseVertical = 0;  // 0 or 1: turn the panorama by 180 degrees

private:
    friend RoundLens* CreateRoundLens(RoundLensProfile* profile);
    RoundLens();
    // The profile's radius ratio, or the ratio of a new profile without one.
    double RadiusRatio() const;

    RoundLensProfile* profile_ = nullptr;
};

// A new round lens holding `profile`, its vertical limits copied from the profile's elevations.
// Null for a null profile or when memory runs out.
RoundLens* CreateRoundLens(RoundLensProfile* profile);

// The lens's geometry and profile as the conversion reads them; the curve pointer stays valid while
// the lens keeps its profile.
RoundLensConversion ConversionRecordOf(const RoundLens& lens);
