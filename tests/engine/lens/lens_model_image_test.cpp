/*
 * Exercises LensImage, which joins a photograph to a lens model: creating it from a Bitmap24, a
 * bitmap handle or raw rows, the reference counts it keeps on the photo and lens, how SetLens
 * passes the photo on, and conversion to a Panorama through the attached lens. Later tests drive
 * lenses directly to check the fitted angles, profiles that skip conversion and a failed
 * conversion. Photo() makes an evenly filled 24-bit picture; NewRoundLens and NewFisheyeLens make
 * lenses on fresh profiles.
 */
#include "picture/bitmap.h"
#include "lens/fisheye_lens.h"
#include "lens/lens_image.h"
#include "record/panorama.h"
#include "lens/round_lens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

Ref<Bitmap24> Photo(int w, int h, std::uint8_t value = 0) {
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_TRUE(photo);
    // The memset covers the whole stride of every row, so each pixel gets the same value in all
    // three channels; if Create fails the photo is returned unfilled.
    if (photo && photo->Create(w, h) == 1) std::memset(photo->GetBits(), value, photo->Stride() * h);
    return photo;
}

// The local profile reference is dropped on return; the later GetProfile calls still reach the
// profile, so the tests rely on the lens holding its own reference.
Ref<RoundLens> NewRoundLens() {
    Ref<RoundLensProfile> profile = Ref<RoundLensProfile>::Adopt(CreateRoundLensProfile());
    return Ref<RoundLens>::Adopt(CreateRoundLens(profile.get()));
}

Ref<FisheyeLens> NewFisheyeLens() {
    Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
    return Ref<FisheyeLens>::Adopt(CreateFisheyeLens(profile.get()));
}

TEST(LensImage, MadeFromAPictureAHandleOrRawRows) {
    Ref<Bitmap24> photo = Photo(5, 3, 0x42);
    {
        Ref<LensImage> image = Ref<LensImage>::Adopt(CreateLensImage(photo.get()));
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->IsKindOf(kTypeLensImage));
        EXPECT_FALSE(image->IsKindOf(kTypeBitmap24));
        // Two references: this test's and the one the image took.
        EXPECT_EQ(photo->RefCount(), 2);
        // GetImage returns the same bitmap with a new reference, which Adopt takes over, so the
        // count reaches 3.
        Ref<Bitmap24> got = Ref<Bitmap24>::Adopt(image->GetImage());
        EXPECT_EQ(got.get(), photo.get());
        EXPECT_EQ(photo->RefCount(), 3);
        EXPECT_EQ(image->GetLens(), nullptr);
    }
    EXPECT_EQ(photo->RefCount(), 1);

    // A handle yields a separate bitmap of the same size and pixels, not the original.
    Ref<LensImage> fromHandle = Ref<LensImage>::Adopt(CreateLensImage(photo->GetHandle()));
    ASSERT_TRUE(fromHandle);
    Ref<Bitmap24> copy = Ref<Bitmap24>::Adopt(fromHandle->GetImage());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), photo.get());
    EXPECT_EQ(copy->GetSize(), photo->GetSize());
    for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(copy->GetRows()[y], photo->GetRows()[y], 5 * 3), 0) << y;

    std::vector<std::uint8_t> rows(photo->Stride() * 3, 0x17);
    Ref<LensImage> fromBits = Ref<LensImage>::Adopt(CreateLensImage(rows.data(), 5, 3));
    ASSERT_TRUE(fromBits);
    Ref<Bitmap24> made = Ref<Bitmap24>::Adopt(fromBits->GetImage());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetBits()[0], 0x17);

    // The casts pick which overload receives the null pointer.
    EXPECT_EQ(CreateLensImage(static_cast<Bitmap24*>(nullptr)), nullptr);
    EXPECT_EQ(CreateLensImage(static_cast<HBITMAP>(nullptr)), nullptr);
    EXPECT_EQ(CreateLensImage(nullptr, 5, 3), nullptr);
    EXPECT_EQ(CreateLensImage(rows.data(), 0, 3), nullptr);
    EXPECT_EQ(CreateLensImage(rows.data(), 5, -3), nullptr);
}

TEST(LensImage, SetLensGivesTheLensThePhotograph) {
    Ref<Bitmap24> photo = Photo(640, 480);
    Ref<LensImage> image = Ref<LensImage>::Adopt(CreateLensImage(photo.get()));
    ASSERT_TRUE(image);
    Ref<RoundLens> round = NewRoundLens();
    Ref<FisheyeLens> fisheye = NewFisheyeLens();
    image->SetLens(round.get());
    EXPECT_EQ(round->RefCount(), 2);
    EXPECT_EQ(round->Photo(), photo.get());
    // 240 is half of 480, the photo's height and shorter side.
    EXPECT_EQ(round->nRadiusOuter, 240);  // initialised from the photograph
    Ref<LensModel> got = Ref<LensModel>::Adopt(image->GetLens());
    EXPECT_EQ(got.get(), round.get());
    got.reset();

    image->SetLens(fisheye.get());
    // Replacing the lens drops the image's reference to the round lens.
    EXPECT_EQ(round->RefCount(), 1);
    EXPECT_EQ(fisheye->Photo(), photo.get());
    image->SetLens(nullptr);
    EXPECT_EQ(fisheye->RefCount(), 1);
    // Without a lens the size is empty and conversion fails.
    EXPECT_EQ(image->GetPanoramaSize(), PanoramaSize{});
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(8, 8));
    EXPECT_FALSE(image->ConvertToPanorama(panorama.get(), 1));
}

TEST(LensImage, DestructionDetachesThePhotographFromTheLens) {
    Ref<Bitmap24> photo = Photo(64, 48);
    Ref<RoundLens> lens = NewRoundLens();
    {
        Ref<LensImage> image = Ref<LensImage>::Adopt(CreateLensImage(photo.get()));
        ASSERT_TRUE(image);
        image->SetLens(lens.get());
        // Three references: the test's, the image's and the one SetLens gave the lens.
        EXPECT_EQ(photo->RefCount(), 3);  // ours, the image's, the lens's
    }
    // Destroying the image also takes the photo back from the lens and releases both references.
    EXPECT_EQ(lens->Photo(), nullptr);
    EXPECT_EQ(lens->RefCount(), 1);
    EXPECT_EQ(photo->RefCount(), 1);
}

TEST(LensImage, ConvertsThroughItsLens) {
    // A uniformly grey ring photograph: the round conversion must fill the panorama with grey and
    // set the full-circle angles.
    Ref<Bitmap24> photo = Photo(200, 200, 0x80);
    Ref<LensImage> image = Ref<LensImage>::Adopt(CreateLensImage(photo.get()));
    Ref<RoundLens> lens = NewRoundLens();
    ASSERT_TRUE(image && lens);
    image->SetLens(lens.get());
    const PanoramaSize size = image->GetPanoramaSize();
    EXPECT_EQ(size, lens->GetPanoramaSize());
    ASSERT_GT(size.width, 0);
    ASSERT_GT(size.height, 0);
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    ASSERT_TRUE(panorama);
    // A null panorama is refused before the real conversion.
    EXPECT_FALSE(image->ConvertToPanorama(nullptr, 1));
    ASSERT_TRUE(image->ConvertToPanorama(panorama.get(), 1));
    EXPECT_EQ(panorama->GetView().dAngleRight, 0);
    EXPECT_EQ(panorama->GetView().dAngleLeft, 0);
    EXPECT_EQ(panorama->GetView().dAngleAbove, kHalfPi);
    const Bitmap24* picture = panorama->GetPicture();
    // Byte 3·(width/2) of the middle row is the blue channel of the centre pixel.
    EXPECT_EQ(picture->GetRows()[picture->Height() / 2][3 * (picture->Width() / 2)], 0x80);
}

TEST(LensImage, FittedAnglesWithTheCentreOnTheTopRowConvertInsideThePicture) {
    // A portrait photograph, the lens centre on its top row and a circle larger than the photo:
    // the fitted upper limit is so small that the panorama's axis row lands on its top edge.
    Ref<Bitmap24> photo = Photo(100, 200, 0x60);
    Ref<LensImage> image = Ref<LensImage>::Adopt(CreateLensImage(photo.get()));
    Ref<FisheyeLens> lens = NewFisheyeLens();
    ASSERT_TRUE(image && lens);
    image->SetLens(lens.get());
    lens->ptCenter = {50, 199};
    lens->nRadiusOuter = 300;
    ASSERT_EQ(lens->UpdateAngles(), 1);
    const PanoramaSize size = image->GetPanoramaSize();
    ASSERT_EQ(size, (PanoramaSize{100, 100}));
    // The axis row lies at height × above / (above - below); below 1 means it falls within the
    // first row.
    EXPECT_LT(size.height * lens->dAngleAbove / (lens->dAngleAbove - lens->dAngleBelow), 1.0);
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    ASSERT_TRUE(panorama);
    ASSERT_TRUE(image->ConvertToPanorama(panorama.get(), 1));
    // The top row looks just below the axis, into the photograph's top rows: grey, not black.
    const Bitmap24* picture = panorama->GetPicture();
    EXPECT_EQ(picture->GetRows()[size.height - 1][3 * (size.width / 2)], 0x60);
}

TEST(LensImage, ConversionWithoutConversionTakesTheProfileAngles) {
    Ref<Bitmap24> photo = Photo(64, 32, 0x40);
    for (bool fisheye : {false, true}) {
        Ref<LensModel> lens;
        if (fisheye) {
            Ref<FisheyeLens> f = NewFisheyeLens();
            Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(f->GetProfile());
            // With bDontConvert set, the panorama keeps the photo's size and the angles come from
            // the profile.
            profile->bDontConvert = 1;
            profile->dAngleLeft = 1.0;
            profile->dAngleRight = 0.5;
            profile->dAngleAbove = 1.2;
            // Retain adds a reference because f leaves scope at the end of this branch.
            lens = Ref<LensModel>::Retain(f.get());
        } else {
            Ref<RoundLens> r = NewRoundLens();
            Ref<RoundLensProfile> profile = Ref<RoundLensProfile>::Adopt(r->GetProfile());
            profile->bDontConvert = 1;
            profile->dAngleLeft = 1.0;
            profile->dAngleRight = 0.5;
            profile->dAngleAbove = 1.2;
            profile->dAngleBelow = -0.3;
            lens = Ref<LensModel>::Retain(r.get());
        }
        lens->SetImage(photo.get());
        EXPECT_EQ(lens->GetPanoramaSize(), (PanoramaSize{64, 32})) << fisheye;
        Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(64, 32));
        ASSERT_TRUE(lens->ConvertToPanorama(panorama.get(), 1)) << fisheye;
        EXPECT_EQ(lens->dAngleLeft, 1.0) << fisheye;
        EXPECT_EQ(lens->dAngleRight, 0.5) << fisheye;
        EXPECT_EQ(lens->dAngleAbove, 1.2) << fisheye;
        // The fisheye takes its lower angle as the negative of the upper one, 1.2 giving -1.2,
        // while the round lens keeps its own -0.3.
        EXPECT_EQ(lens->dAngleBelow, fisheye ? -1.2 : -0.3) << fisheye;
        EXPECT_EQ(panorama->GetView().dAngleLeft, 1.0) << fisheye;
    }
}

TEST(LensImage, FailedConversionLeavesTheLensAngles) {
    Ref<Bitmap24> photo = Photo(64, 64);
    Ref<FisheyeLens> lens = NewFisheyeLens();
    lens->SetImage(photo.get());
    lens->dAngleAbove = 0.5;
    // Equal upper and lower angles leave a span of zero, which the conversion refuses.
    lens->dAngleBelow = 0.5;  // no vertical span
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(16, 16));
    EXPECT_FALSE(lens->ConvertToPanorama(panorama.get(), 1));
    EXPECT_EQ(lens->dAngleAbove, 0.5);
    // After the failure the lens keeps the angles set above and the panorama's view reads π/2.
    EXPECT_EQ(panorama->GetView().dAngleAbove, kHalfPi);
}

}  // namespace
