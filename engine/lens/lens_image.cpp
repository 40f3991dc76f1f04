/*
 * Pairs a photograph with a lens model, both held by reference count. The factories take a
 * reference to the photo, either one they are given or one made from a handle or raw bits. SetLens
 * hands that photo to each lens it is given. The destructor detaches the photo from the lens
 * before dropping both references. Panorama calls are passed on to the lens when there is one.
 */
#include "lens/lens_image.h"

#include <new>

LensImage::~LensImage() {
    ReleaseAndClear(photo_);
    if (lens_) {
        // The lens is told to drop this photograph before its reference is released, so a lens
        // still referenced elsewhere no longer holds it.
        lens_->SetImage(nullptr);
        ReleaseAndClear(lens_);
    }
}

void LensImage::SetLens(LensModel* lens) {
    AssignRef(lens_, lens);
    if (lens_) lens_->SetImage(photo_);
}

LensModel* LensImage::GetLens() const {
    return Retained(lens_);
}

Bitmap24* LensImage::GetImage() const {
    return Retained(photo_);
}

PanoramaSize LensImage::GetPanoramaSize() const { return lens_ ? lens_->GetPanoramaSize() : PanoramaSize{}; }

bool LensImage::ConvertToPanorama(Panorama* panorama, int sampleMode) {
    if (lens_ == nullptr || panorama == nullptr) return false;
    return lens_->ConvertToPanorama(panorama, sampleMode);
}

LensImage* CreateLensImage(Bitmap24* photo) {
    if (photo == nullptr) return nullptr;
    LensImage* image = new (std::nothrow) LensImage();
    if (image == nullptr) return nullptr;
    // The handle and bits overloads release their own reference when they return, so this AddRef
    // is what keeps their new photo alive.
    photo->AddRef();
    image->photo_ = photo;
    return image;
}

LensImage* CreateLensImage(HBITMAP handle) {
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24FromHandle(handle));
    return photo ? CreateLensImage(photo.get()) : nullptr;
}

LensImage* CreateLensImage(const void* bits, int width, int height) {
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(bits, width, height));
    return photo ? CreateLensImage(photo.get()) : nullptr;
}
