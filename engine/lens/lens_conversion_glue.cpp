// The lens models' conversion operations: the model's fields copied into the conversion records,
// the work done by the conversion functions. The engine starts no threads of its own here; callers
// that want the conversion split across cores call the conversion functions directly.
#include "picture/bitmap.h"
#include "lens/fisheye_lens.h"
#include "lens/lens_conversion.h"
#include "lens/round_lens.h"

#include <algorithm>

namespace {

// Photo dimensions, 0 × 0 when there is no photo.
struct PhotoSize {
    int width = 0;
    int height = 0;
};

// A null photo yields 0 × 0, which GetRoundPanoramaSize answers with an empty size.
PhotoSize SizeOf(const Bitmap24* photo) {
    if (photo == nullptr) return {};
    return {photo->Width(), photo->Height()};
}

// Copies the lens geometry into a conversion record. The profile part is filled only when a
// profile exists; otherwise its curve stays null, which the round conversion reports as
// kNoProfile.
RoundLensConversion RoundRecord(const RoundLens& lens, const RoundLensProfile* profile) {
    RoundLensConversion c;
    c.ptCenterX = lens.ptCenter.x;
    c.ptCenterY = lens.ptCenter.y;
    c.nRadiusInner = lens.nRadiusInner;
    c.nRadiusOuter = lens.nRadiusOuter;
    c.dAngleNorthDirection = lens.dAngleNorthDirection;
    c.dAngleRight = lens.dAngleRight;
    c.dAngleLeft = lens.dAngleLeft;
    c.dAngleAbove = lens.dAngleAbove;
    c.dAngleBelow = lens.dAngleBelow;
    c.bReverseVertical = lens.bReverseVertical != 0;
    if (profile != nullptr) {
        // The record points at the profile's curve object instead of holding its own, so the
        // profile must stay alive while the record is used.
        c.profile.curve = &profile->Curve();
        c.profile.dRadiusRatio = profile->dRadiusRatio;
        c.profile.dAngleAbove = profile->dAngleAbove;
        c.profile.dAngleBelow = profile->dAngleBelow;
        c.profile.bMirror = profile->bMirror != 0;
        c.profile.bDontConvert = profile->bDontConvert != 0;
        c.profile.dAngleLeft = profile->dAngleLeft;
        c.profile.dAngleRight = profile->dAngleRight;
    }
    return c;
}

// The fisheye record has no inner radius or vertical reversal; from the profile it copies
// kCurvePoints curve values into the record's own array, plus the curve pointer.
FisheyeLensConversion FisheyeRecord(const FisheyeLens& lens, const FisheyeLensProfile* profile) {
    FisheyeLensConversion c;
    c.ptCenterX = lens.ptCenter.x;
    c.ptCenterY = lens.ptCenter.y;
    c.nRadiusOuter = lens.nRadiusOuter;
    c.dAngleNorthDirection = lens.dAngleNorthDirection;
    c.dAngleRight = lens.dAngleRight;
    c.dAngleLeft = lens.dAngleLeft;
    c.dAngleAbove = lens.dAngleAbove;
    c.dAngleBelow = lens.dAngleBelow;
    if (profile != nullptr) {
        c.profile.curve = &profile->Curve();
        c.profile.curveInUse = profile->IsCurveInUse();
        c.profile.dAngleAbove = profile->dAngleAbove;
        std::copy(profile->dCurveArray, profile->dCurveArray + kCurvePoints, c.profile.dCurveArray);
        c.profile.bDontConvert = profile->bDontConvert != 0;
        c.profile.dAngleLeft = profile->dAngleLeft;
        c.profile.dAngleRight = profile->dAngleRight;
    }
    return c;
}

// The conversion without conversion takes the profile's angles into the lens.
template <class Record>
void TakeAngles(LensModel& lens, const Record& c) {
    // The conversion works on this record, not on the lens; limits it changed reach the lens only
    // through this copy-back.
    lens.dAngleRight = c.dAngleRight;
    lens.dAngleLeft = c.dAngleLeft;
    lens.dAngleAbove = c.dAngleAbove;
    lens.dAngleBelow = c.dAngleBelow;
}

}  // namespace

// Converts on one thread with the caller's sample mode; only success or failure is reported.
bool RoundLens::ConvertToPanorama(Panorama* panorama, int sampleMode) {
    return ConvertLensToPanorama(*this, panorama, sampleMode, 1);
}

// The size is computed from a fresh record of the lens and its current profile; with no photo the
// size is built from 0 × 0.
PanoramaSize RoundLens::GetPanoramaSize() const {
    const PhotoSize photo = SizeOf(Photo());
    return GetRoundPanoramaSize(RoundRecord(*this, profile_), photo.width, photo.height, GetRequestedSize());
}

bool FisheyeLens::ConvertToPanorama(Panorama* panorama, int sampleMode) {
    return ConvertLensToPanorama(*this, panorama, sampleMode, 1);
}

PanoramaSize FisheyeLens::GetPanoramaSize() const {
    const PhotoSize photo = SizeOf(Photo());
    return GetFisheyePanoramaSize(FisheyeRecord(*this, profile_), photo.width, photo.height, GetRequestedSize());
}

// Any status other than kOk becomes false, including kNoProfile for a lens that is neither round
// nor fisheye.
bool ConvertLensToPanorama(LensModel& lens, Panorama* panorama, int sampleMode, int threads) {
    return ConvertLensWithStatus(lens, panorama, sampleMode, threads) == ConversionStatus::kOk;
}

// Dispatches on the lens's run-time kind. The record holds copies of the lens fields, and the lens
// is changed only when the conversion succeeds.
ConversionStatus ConvertLensWithStatus(LensModel& lens, Panorama* panorama, int sampleMode, int threads,
                                       ConversionMapCache* maps) {
    // Returned as is for a lens of any other kind.
    ConversionStatus status = ConversionStatus::kNoProfile;
    if (lens.IsKindOf(kTypeRoundLens)) {
        auto& round = static_cast<RoundLens&>(lens);
        // The Ref holds the profile from GetProfile for the rest of this block, while the record's
        // curve pointer is in use.
        Ref<RoundLensProfile> profile = Ref<RoundLensProfile>::Adopt(round.GetProfile());
        RoundLensConversion c = RoundRecord(round, profile.get());
        // The integer sample mode is cast to SampleMode here without a range check.
        status = ConvertRoundToPanorama(c, lens.Photo(), panorama, static_cast<SampleMode>(sampleMode), threads, maps);
        // On failure the lens keeps its angles, whatever the record went through.
        if (status == ConversionStatus::kOk) TakeAngles(lens, c);
    } else if (lens.IsKindOf(kTypeFisheyeLens)) {
        // The fisheye is always sampled bilinearly.
        auto& fisheye = static_cast<FisheyeLens&>(lens);
        Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(fisheye.GetProfile());
        FisheyeLensConversion c = FisheyeRecord(fisheye, profile.get());
        // No sample mode is passed; the fisheye conversion takes none.
        status = ConvertFisheyeToPanorama(c, lens.Photo(), panorama, threads, maps);
        if (status == ConversionStatus::kOk) TakeAngles(lens, c);
    }
    return status;
}

// Builds the record exactly as ConvertLensWithStatus does, for callers that drive the conversion
// functions themselves.
RoundLensConversion ConversionRecordOf(const RoundLens& lens) {
    Ref<RoundLensProfile> profile = Ref<RoundLensProfile>::Adopt(lens.GetProfile());
    return RoundRecord(lens, profile.get());
}

FisheyeLensConversion ConversionRecordOf(const FisheyeLens& lens) {
    Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(lens.GetProfile());
    return FisheyeRecord(lens, profile.get());
}
