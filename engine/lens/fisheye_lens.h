// The fisheye lens: its photograph is a disc around a centre; the profile gives the angle from the
// optical axis at the disc's rim and the radius curve.
#pragma once

#include "lens/lens_model.h"
#include "lens/lens_profile.h"

class FisheyeLens final : public LensModel {
public:
    ~FisheyeLens() override;
    bool IsKindOf(int typeId) const override { return typeId == kTypeFisheyeLens; }

    // A photograph whose lens geometry is unknown (outer radius 0) gets the centre of the photo
    // and an outer radius of half its height; a known geometry with a recorded size follows the
    // new size through Rescale.
    void SetImage(Bitmap24* photo) override;
    // Always bilinear: `sampleMode` is not used.
    [[nodiscard]] bool ConvertToPanorama(Panorama* panorama, int sampleMode) override;
    PanoramaSize GetPanoramaSize() const override;
    FisheyeLens* Clone() const override;
    [[nodiscard]] int SaveLock(XmlDocument* document) const override;  // root "FisheyeLensLock"
    [[nodiscard]] int LoadLock(XmlDocument* document) override;
    FisheyeLensProfile* GetProfile() const override;
    // Narrows the angle limits to what the photograph covers where its edges cut the image
    // circle. 0 (nothing changed) without photograph or profile, when the centre lies outside the
    // photo, or when the profile's rim angle is not finite.
    int UpdateAngles() override;
    int Rescale(int width, int height) override;

    [[nodiscard]] int ReadXml(XmlElement* element) override;
    [[nodiscard]] int WriteXml(XmlElement* element) const override;
    int GetParameterBlockSize() const override;

    // Keeps `profile` (a reference is taken), releasing the old one.
    void SetProfile(FisheyeLensProfile* profile);

private:
    friend FisheyeLens* CreateFisheyeLens(FisheyeLensProfile* profile);
    FisheyeLens() = default;

    FisheyeLensProfile* profile_ = nullptr;
};

// A new fisheye lens holding `profile`. With θ the profile's rim angle: right limit 2π − θ, left
// limit θ, upper limit min(θ, π/2), lower limit its negative. Null for a null profile or when
// memory runs out.
FisheyeLens* CreateFisheyeLens(FisheyeLensProfile* profile);

// The lens's geometry and profile as the conversion reads them; the curve pointer stays valid while
// the lens keeps its profile.
FisheyeLensConversion ConversionRecordOf(const FisheyeLens& lens);
