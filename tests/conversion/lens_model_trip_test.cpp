// The lens model classes convert exactly as the conversion functions do with their fields.
#include "lens/fisheye_lens.h"
#include "lens/lens_profile.h"
#include "lens_shots.h"
#include "record/panorama.h"
#include "lens/round_lens.h"
#include "shot_presets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Compares only the first Width()*3 bytes of each row, three bytes per pixel, so any bytes past
// the pixels in a row play no part.
bool SamePixels(const Bitmap24& a, const Bitmap24& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (!std::equal(a.GetRows()[y], a.GetRows()[y] + a.Width() * 3, b.GetRows()[y])) return false;
    return true;
}

// Builds the profile and lens objects field by field from the shot's conversion record; their size
// and pixels must equal what the conversion functions give for that record.
TEST(LensModelConversion, RoundLensMatchesTheConversionFunctions) {
    auto shot = MakeRoundShot(600, 450, CurveShape::kBulging, false);
    ASSERT_TRUE(shot);
    RoundLensConversion& params = shot->lens;
    RenderOptions options;
    options.supersample = 1;
    Ref<Bitmap24> photo = RenderRoundPhoto(params, shot->photoWidth, shot->photoHeight, options);

    Ref<RoundLensProfile> profile = Ref<RoundLensProfile>::Adopt(CreateRoundLensProfile());
    ASSERT_TRUE(profile);
    profile->dRadiusRatio = params.profile.dRadiusRatio;
    profile->dAngleAbove = params.profile.dAngleAbove;
    profile->dAngleBelow = params.profile.dAngleBelow;
    std::copy(shot->curveValues, shot->curveValues + kCurvePoints, profile->dCurveArray);
    // The curve is built from the copied points before the lens is made from the profile.
    ASSERT_EQ(profile->BuildCurve(), 1);
    Ref<RoundLens> lens = Ref<RoundLens>::Adopt(CreateRoundLens(profile.get()));
    ASSERT_TRUE(lens);
    lens->SetImage(photo.get());
    lens->ptCenter = {params.ptCenterX, params.ptCenterY};
    lens->nRadiusInner = params.nRadiusInner;
    lens->nRadiusOuter = params.nRadiusOuter;
    lens->dAngleNorthDirection = params.dAngleNorthDirection;
    lens->dAngleAbove = params.dAngleAbove;
    lens->dAngleBelow = params.dAngleBelow;
    // Both sides turn the picture over, the object with 1 and the record with true, so the two
    // compare the same conversion.
    lens->bReverseVertical = 1;
    params.bReverseVertical = true;

    const PanoramaSize size = lens->GetPanoramaSize();
    // The function is given the size the lens object requests, so only the size computation itself
    // is compared.
    EXPECT_EQ(size, GetRoundPanoramaSize(params, shot->photoWidth, shot->photoHeight, lens->GetRequestedSize()));
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    Ref<Panorama> direct = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    ASSERT_TRUE(panorama && direct);
    ASSERT_TRUE(lens->ConvertToPanorama(panorama.get(), kSampleVerticalLinear));
    // The object and the function write into separate panoramas of the same size, which are then
    // compared pixel by pixel.
    ASSERT_EQ(ConvertRoundToPanorama(params, photo.get(), direct.get(), kSampleVerticalLinear, 2), ConversionStatus::kOk);
    EXPECT_TRUE(SamePixels(*panorama->GetPicture(), *direct->GetPicture()));
    EXPECT_EQ(panorama->GetView().dAngleAbove, 0.9);  // turned over: −(lower limit)
    EXPECT_EQ(panorama->GetView().dAngleBelow, -0.6);
}

// The fisheye counterpart: the lens object also takes left and right limits, and only an outer
// radius.
TEST(LensModelConversion, FisheyeLensMatchesTheConversionFunctions) {
    auto shot = MakeFisheyeShot(600, 450, CurveShape::kBulging, 1.8, 1.2);
    ASSERT_TRUE(shot);
    FisheyeLensConversion& params = shot->lens;
    RenderOptions options;
    options.supersample = 1;
    Ref<Bitmap24> photo = RenderFisheyePhoto(params, shot->photoWidth, shot->photoHeight, options);

    Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
    ASSERT_TRUE(profile);
    profile->dAngleAbove = params.profile.dAngleAbove;
    std::copy(params.profile.dCurveArray, params.profile.dCurveArray + kCurvePoints, profile->dCurveArray);
    ASSERT_EQ(profile->BuildCurve(), 1);
    // A bulging curve must be reported as in use, so the comparison goes through a curve in use.
    ASSERT_TRUE(profile->IsCurveInUse());
    Ref<FisheyeLens> lens = Ref<FisheyeLens>::Adopt(CreateFisheyeLens(profile.get()));
    ASSERT_TRUE(lens);
    lens->SetImage(photo.get());
    lens->ptCenter = {params.ptCenterX, params.ptCenterY};
    lens->nRadiusOuter = params.nRadiusOuter;
    lens->dAngleNorthDirection = params.dAngleNorthDirection;
    lens->dAngleLeft = params.dAngleLeft;
    lens->dAngleRight = params.dAngleRight;
    lens->dAngleAbove = params.dAngleAbove;
    lens->dAngleBelow = params.dAngleBelow;

    const PanoramaSize size = lens->GetPanoramaSize();
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    Ref<Panorama> direct = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    ASSERT_TRUE(panorama && direct);
    // The conversion function takes no mode, so equal pixels below show that the kSampleNearest
    // passed here has no effect.
    ASSERT_TRUE(lens->ConvertToPanorama(panorama.get(), kSampleNearest));  // the fisheye is always bilinear
    ASSERT_EQ(ConvertFisheyeToPanorama(params, photo.get(), direct.get(), 2), ConversionStatus::kOk);
    EXPECT_TRUE(SamePixels(*panorama->GetPicture(), *direct->GetPicture()));
    // The 1.8 passed to MakeFisheyeShot comes back as the view's radius angle.
    EXPECT_EQ(panorama->GetView().dRadiusAngle, 1.8);
}

}  // namespace
