// A lens photograph paired with the lens model that says how to read it.
#pragma once

#include "picture/bitmap.h"
#include "lens/lens_model.h"
#include "picture/ref_object.h"

class Panorama;

class LensImage final : public RefObject {
public:
    // Releases the photograph, detaches it from the lens and releases the lens.
    ~LensImage() override;
    bool IsKindOf(int typeId) const override { return typeId == kTypeLensImage; }

    // Keeps `lens` (a reference is taken; null removes it), releasing the old one, and gives it the
    // photograph.
    void SetLens(LensModel* lens);
    // The lens and the photograph, each with a new reference; null when absent.
    LensModel* GetLens() const;
    Bitmap24* GetImage() const;

    // The lens's natural panorama size; (0, 0) without a lens.
    PanoramaSize GetPanoramaSize() const;
    // The lens's conversion; false without a lens or without a panorama.
    [[nodiscard]] bool ConvertToPanorama(Panorama* panorama, int sampleMode);

private:
    friend LensImage* CreateLensImage(Bitmap24* photo);
    LensImage() = default;

    Bitmap24* photo_ = nullptr;
    LensModel* lens_ = nullptr;
};

// A lens image holding a reference to `photo`; null for a null photo or when memory runs out.
LensImage* CreateLensImage(Bitmap24* photo);
// A lens image with a new photograph copied from a bitmap handle; null when it cannot be made.
LensImage* CreateLensImage(HBITMAP handle);
// A lens image with a new photograph from raw 24-bit rows (this engine's stride, bottom-up).
LensImage* CreateLensImage(const void* bits, int width, int height);
