/*
 * Takes a photograph in under a lens information file and converts it into a finished panorama,
 * keeping everything in one LensPhotoState. TakePhotoIn must come first: it resets the state,
 * reads the root's bDontConvert and nViewType, builds the lens record, places the circle and makes
 * a preview-sized panorama, and ConvertPhoto fails without those. ConvertPhoto rebuilds the
 * photograph from the unfiltered copy (filter, then turn) only when the choices differ from
 * appliedProfile and appliedRotation. After that, ordinary photographs stop, unconverted kinds are
 * drawn scaled into the existing panorama, and converting kinds are converted into a new panorama.
 * Fisheye conversions run on a clone of the lens, so the stored centre stays in unturned photo
 * coordinates.
 */
#include "photo_conversion.h"

#include "credit_mark.h"
#include "filter_step.h"
#include "filter_view.h"
#include "lens/fisheye_lens.h"
#include "panorama_size.h"
#include "photo_rotation.h"
#include "lens/round_lens.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace corvato {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

// Kind 0 is an ordinary photograph, 1 and 2 use the fisheye profile and 3 the round one, as
// TakePhotoIn and BuildLens branch on them.
bool IsFisheyeKind(int viewType) { return viewType == 1 || viewType == 2; }

// Copies the pixels of `source` into `target`, giving it the source's size.
bool CopyPixels(Bitmap24& target, const Bitmap24& source) {
    if (target.Create(source.Width(), source.Height()) == 0) return false;
    // Height is widened to size_t before the multiplication, so a large photograph's byte count is
    // computed in size_t.
    std::memcpy(target.GetBits(), source.GetBits(), source.Stride() * static_cast<std::size_t>(source.Height()));
    return true;
}

Bitmap24* CopyOf(const Bitmap24& source, int threads = 1) {
    return CreateBitmap24FromBits(source.GetBits(), source.Width(), source.Height(), threads);
}

// Reads the profile of kind `viewType` from the document and makes the lens record for it.
bool BuildLens(XmlDocument& document, LensPhotoState& state, std::string& error) {
    if (IsFisheyeKind(state.viewType)) {
        auto profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
        if (!profile || profile->LoadProfile(&document) == 0) {
            error = "the lens information file does not hold a usable fisheye lens profile";
            if (profile) error += " (" + profile->ReadProblem() + ")";
            return false;
        }
        // The fisheye profile gives one angle for the outer radius, so up and down are taken as
        // that angle and its negative.
        state.radiusAngle = profile->dAngleAbove;
        state.angleRight = profile->dAngleRight;
        state.angleLeft = profile->dAngleLeft;
        state.angleAbove = profile->dAngleAbove;
        state.angleBelow = -profile->dAngleAbove;
        state.visibleAbove = profile->dVisibleAngleAbove;
        state.visibleBelow = profile->dVisibleAngleBelow;
        state.visibleLeft = profile->dVisibleAngleLeft;
        state.visibleRight = profile->dVisibleAngleRight;
        // With bDontConvert no lens record is made, and only the angles above are kept for
        // ConvertUnchanged.
        if (!state.dontConvert) state.lens = Ref<LensModel>::Adopt(CreateFisheyeLens(profile.get()));
    } else if (state.viewType == 3) {
        auto profile = Ref<RoundLensProfile>::Adopt(CreateRoundLensProfile());
        if (!profile || profile->LoadProfile(&document) == 0) {
            error = "the lens information file does not hold a usable round lens profile";
            if (profile) error += " (" + profile->ReadProblem() + ")";
            return false;
        }
        state.angleRight = profile->dAngleRight;
        state.angleLeft = profile->dAngleLeft;
        state.angleAbove = profile->dAngleAbove;
        state.angleBelow = profile->dAngleBelow;
        if (!state.dontConvert) state.lens = Ref<LensModel>::Adopt(CreateRoundLens(profile.get()));
    }
    return true;
}

void Place(LensModel& lens, const LensPlacement& placement, int viewType) {
    lens.ptCenter.x = placement.centerX;
    lens.ptCenter.y = placement.centerY;
    lens.nRadiusOuter = placement.radiusOuter;
    if (viewType == 3) {
        // The downcast relies on BuildLens having made a RoundLens for kind 3.
        auto& round = static_cast<RoundLens&>(lens);
        round.nRadiusInner = placement.radiusInner;
        round.dAngleNorthDirection = placement.northDirection;
    }
}

// The size a converting lens gives its photograph, bounds applied to both sides alike. When the
// engine finds no natural size (no profile, an unusable ratio), its empty answer stands.
PanoramaSize SizeFor(const LensModel& lens, int viewType, const SizeLimits* limits) {
    const PanoramaSize natural = lens.GetPanoramaSize();
    const Bitmap24* photo = lens.Photo();
    // An empty natural size, or a lens without a photo, is returned as it is, so the caller's
    // CreatePanorama gets the engine's own answer.
    if (natural.width <= 0 || natural.height <= 0 || photo == nullptr) return natural;
    const double ratio =
        viewType == 3 ? ConversionRecordOf(static_cast<const RoundLens&>(lens)).profile.dRadiusRatio : 0.0;
    const PanoramaSize unbound = UnboundPanoramaSize(viewType, photo->Width(), photo->Height(), ratio);
    if (unbound.width <= 0 || unbound.height <= 0) return natural;
    return ConvertedPanoramaSize(unbound, lens.GetRequestedSize(), viewType, limits);
}

// Caps the longer side at `limit` and scales the other side by the same factor in 64 bits,
// truncating. For example, 8000 × 4000 with limit 6000 gives 6000 × 3000, and 3000 × 9000 gives
// 2000 × 6000. A smaller photograph keeps its size, a square takes the width branch, and a limit
// of 0 or less counts as 1.
PanoramaSize UnconvertedSize(int w, int h, int limit) {
    limit = std::max(limit, 1);
    if (w < h) {
        const int height = std::min(limit, h);
        return {static_cast<int>(static_cast<std::int64_t>(w) * height / h), height};
    }
    const int width = std::min(limit, w);
    return {width, static_cast<int>(static_cast<std::int64_t>(h) * width / w)};
}

// True when the fisheye circle does not lie wholly inside the photograph. In 64 bits: the centre
// and radius come from defaults files and dragging and may be any 32-bit values.
bool CircleExceedsPhoto(const LensModel& lens, int w, int h) {
    const std::int64_t r = lens.nRadiusOuter, x = lens.ptCenter.x, y = lens.ptCenter.y;
    // The four gaps from the centre to the left, right, top and bottom edges are x, w − x, h − y
    // and y, and any of them below the radius means the circle overhangs.
    return x < r || w - x < r || h - y < r || y < r;
}

// Filters state.photo with `profile`, measured where the dialog measures: on the view picture of
// the unfiltered photograph. Measuring the full-size photograph instead gives slightly different
// black and white points (the reduction averages the extremes away), and the accepted panorama
// would then not look like the preview the user chose it from.
bool FilterAsMeasuredOnViewPicture(LensPhotoState& state, int profile) {
    const Ref<Bitmap24> view = ViewPictureOf(state);
    // A false result here reaches the user as "out of memory" through PreparePhotograph.
    if (!view) return false;
    FilterParams params = MeasureOnViewPicture(*view, state);
    ApplyFilterProfile(*state.photo, profile, params);
    return true;
}

// Only converting kinds other than the round lens, together with ordinary photographs, may be
// turned.
bool RotationAllowed(const LensPhotoState& state) { return !state.dontConvert && state.viewType != 3; }

// The unfiltered photograph shares the photograph's pixels until they are first changed, so that
// a conversion without filter, turn or mark (most batch conversions) copies no photograph. False
// when the copy cannot be made; both stay as they were then.
bool KeepUnfilteredApart(LensPhotoState& state, int threads) {
    // Both still point at one picture only until the first change, which TakePhotoIn sets up; once
    // they are apart there is nothing left to do.
    if (state.unfiltered.get() != state.photo.get()) return true;
    auto copy = Ref<Bitmap24>::Adopt(CopyOf(*state.photo, threads));
    if (!copy) return false;
    state.unfiltered = copy;
    return true;
}

// The unfiltered photograph again, filtered and turned as chosen, unless it already is.
bool PreparePhotograph(LensPhotoState& state, const ConversionChoices& choices, std::string& error) {
    // The slider position is first snapped by AllowedRotationPosition. For example, position 100
    // gives −π/2 and 0 gives no turn.
    const double angle = RotationAngleForPosition(AllowedRotationPosition(state, choices.rotationPosition));
    if (angle != 0 && !RotationAllowed(state)) {
        error = "this lens's photographs cannot be turned";
        return false;
    }
    // Both fields start at 0, so a first conversion without filter or turn leaves the photograph
    // and its shared copy untouched.
    if (choices.filterProfile == state.appliedProfile && angle == state.appliedRotation) return true;
    // Restoring from the unfiltered copy first keeps filters and turns from piling up on the
    // previous result.
    if (!KeepUnfilteredApart(state, choices.threads) || !CopyPixels(*state.photo, *state.unfiltered)) {
        error = "out of memory";
        return false;
    }
    // The filter comes before the turn, so it is measured on the unturned view picture, as in the
    // dialog.
    if (choices.filterProfile != 0 && !FilterAsMeasuredOnViewPicture(state, choices.filterProfile)) {
        error = "out of memory";
        return false;
    }
    if (angle != 0) {
        auto turned = Ref<Bitmap24>::Adopt(RotatePhoto(*state.photo, angle));
        // A turn usually changes the size, and CopyPixels re-creates state.photo at the turned
        // size. photoWidth and photoHeight keep the unturned size that RotatePoint and ShadeRatios
        // expect.
        if (!turned || !CopyPixels(*state.photo, *turned)) {
            error = "the photograph could not be turned";
            return false;
        }
    }
    // These are recorded only once every step has succeeded.
    state.appliedProfile = choices.filterProfile;
    state.appliedRotation = angle;
    return true;
}

// The fisheye circle's overhang on each photo side, as a fraction of the radius: left, right,
// above, below.
void ShadeRatios(const LensModel& lens, int w, int h, double sides[4]) {
    const double r = lens.nRadiusOuter, x = lens.ptCenter.x, y = lens.ptCenter.y;
    for (int i = 0; i < 4; ++i) sides[i] = 0;
    // A radius of 0 or less leaves every side at 0 instead of dividing by it.
    if (r <= 0) return;
    // Example: r = 1000 with the centre at x = 800 overhangs the left edge by (1000 − 800) ÷ 1000
    // = 0.2.
    if (r > x) sides[0] = (r - x) / r;
    if (r > w - x) sides[1] = (r - w + x) / r;
    if (r > h - y) sides[2] = (r - h + y) / r;
    if (r > y) sides[3] = (r - y) / r;
}

void CopyVisibleLimits(const LensPhotoState& state, PanoramaView& view) {
    view.dVisibleAngleAbove = state.visibleAbove;
    view.dVisibleAngleBelow = state.visibleBelow;
    view.dVisibleAngleLeft = state.visibleLeft;
    view.dVisibleAngleRight = state.visibleRight;
}

bool ConvertUnchanged(LensPhotoState& state, const Bitmap32* creditMark, std::string& error) {
    // The panorama here is the one TakePhotoIn sized with UnconvertedSize, and it is filled rather
    // than re-made.
    Bitmap24* picture = state.panorama ? state.panorama->GetPicture() : nullptr;
    if (picture == nullptr || picture->Width() <= 0) {
        error = "no panorama to fill";
        return false;
    }
    DrawScaled(*picture, *state.photo);
    PanoramaView& view = state.panorama->GetView();
    view.dAngleRight = state.angleRight;
    view.dAngleLeft = state.angleLeft;
    view.dAngleAbove = state.angleAbove;
    view.dAngleBelow = state.angleBelow;
    // Only fisheye kinds carry visible limits, which BuildLens read only from the fisheye profile.
    if (IsFisheyeKind(state.viewType)) CopyVisibleLimits(state, view);
    if (!WriteIvp(state.panorama.get())) {
        error = "the panorama's angles cannot be written as IVP text";
        return false;
    }
    // The file name and the credit mark go on after WriteIvp, so the mark lands on the finished
    // picture.
    picture->SetFileName(state.photoPath.c_str());
    if (creditMark != nullptr) StampCreditMark(*picture, *creditMark);
    return true;
}

}  // namespace

int AllowedRotationPosition(const LensPhotoState& state, int position) {
    position = std::clamp(position, -100, 100);
    // Only a fisheye whose circle overhangs the photograph, and that has a lens record, is snapped
    // to quarter turns.
    if (!state.circleExceedsPhoto || !state.lens || !IsFisheyeKind(state.viewType)) return position;
    // Examples: −60 → −100, −50 → 0, 50 → 0, 51 → 100.
    if (position < -50) return -100;
    return position < 51 ? 0 : 100;
}

LensPlacement DialogPlacement(const LensSettings& settings, int width, int height, LensKind kind) {
    return PlaceLens(settings, width, height, kind);
}

bool TakePhotoIn(Bitmap24* photo, const LensInfo& lens, const LensPlacement& placement, SizeLimits limits,
                 LensPhotoState& state, std::string& error) {
    // Starting from an empty state means nothing of an earlier photograph survives, even when this
    // call fails partway.
    state = LensPhotoState{};
    if (photo == nullptr || photo->Width() <= 0 || photo->Height() <= 0) {
        error = "the photograph has no pixels";
        return false;
    }
    state.photo = Ref<Bitmap24>::Retain(photo);
    state.photoPath = photo->GetFileName() != nullptr ? photo->GetFileName() : "";
    state.photoWidth = photo->Width();
    state.photoHeight = photo->Height();
    // Both refer to the same picture until KeepUnfilteredApart separates them.
    state.unfiltered = state.photo;
    state.lensImage = Ref<LensImage>::Adopt(CreateLensImage(photo));
    if (!state.lensImage) {
        error = "out of memory";
        return false;
    }

    auto document = Ref<XmlDocument>::Adopt(OpenXmlDocument(lens.path.c_str()));
    auto root = document ? Ref<XmlElement>::Adopt(document->GetRoot()) : Ref<XmlElement>();
    const std::string rootName = root && root->GetName() != nullptr ? root->GetName() : "";
    // Any other root, or a file that could not be opened or has no root, is refused here before
    // any value is read.
    if (rootName != "RoundLensProfile" && rootName != "FisheyeLensProfile") {
        error = "cannot read the lens information file " + lens.path;
        return false;
    }
    std::int32_t value = 0;
    // bDontConvert counts only when it is read and equals exactly 1.
    state.dontConvert = root->ReadInts("bDontConvert", &value, 1, 0) > 0 && value == 1;
    // Presetting −1 makes a missing nViewType fall into the range check below.
    value = -1;
    state.viewType = root->ReadInts("nViewType", &value, 1, 0) > 0 ? value : -1;
    if (state.viewType < 0 || state.viewType > 3) {
        error = "the lens information file " + lens.path + " names no lens kind (nViewType 0 to 3)";
        return false;
    }
    if (!BuildLens(*document, state, error)) return false;
    state.lensInfo = lens;

    // Kind 0 keeps a 1 × 1 panorama, since ConvertPhoto requires one but never fills it for
    // ordinary photographs.
    PanoramaSize size{1, 1};
    if (state.viewType == 0) {
        // an ordinary photograph is shown as it is
    } else if (state.dontConvert) {
        // Unconverted panoramas are bounded by the first limit on their longer side.
        size = UnconvertedSize(state.photoWidth, state.photoHeight, limits.first);
    } else {
        // For kinds 1 to 3 the record is missing only when the lens factory returned none.
        if (!state.lens) {
            error = "the lens information file names no lens kind that can be converted";
            return false;
        }
        state.lensImage->SetLens(state.lens.get());
        Place(*state.lens, placement, state.viewType);
        if (IsFisheyeKind(state.viewType))
            state.circleExceedsPhoto = CircleExceedsPhoto(*state.lens, state.photoWidth, state.photoHeight);
        // The preview size always applies the take-in limits; ConvertPhoto applies them only on
        // request.
        size = SizeFor(*state.lens, state.viewType, &limits);
    }
    state.panorama = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    if (!state.panorama) {
        error = "the lens circle gives no panorama (" + std::to_string(size.width) + "×" + std::to_string(size.height) + ")";
        return false;
    }
    return true;
}

bool ConvertPhoto(LensPhotoState& state, const ConversionChoices& choices, std::string& error) {
    if (!state.lensImage || !state.panorama || !state.photo) {
        error = "no photograph has been taken in";
        return false;
    }
    if (!PreparePhotograph(state, choices, error)) return false;
    if (state.viewType == 0) {
        if (choices.creditMark != nullptr) {
            if (!KeepUnfilteredApart(state, choices.threads)) {
                error = "out of memory";
                return false;
            }
            StampCreditMark(*state.photo, *choices.creditMark);
            // The photograph now differs from the unfiltered copy by more than filter and turn:
            // the next conversion must start again from the copy.
            state.appliedProfile = -1;
        }
        return true;
    }
    if (state.dontConvert) return ConvertUnchanged(state, choices.creditMark, error);
    if (!state.lens) {
        error = "no lens record";
        return false;
    }

    // This is the turn PreparePhotograph actually applied, so the centre and the shading follow
    // the photograph's pixels.
    const double angle = state.appliedRotation;
    Ref<LensModel> lens = state.lens;
    if (IsFisheyeKind(state.viewType)) {
        // Working on a clone keeps state.lens at the unturned centre, so each conversion turns
        // from the original point rather than from the last turned one.
        lens = Ref<LensModel>::Adopt(state.lens->Clone());
        if (!lens) {
            error = "out of memory";
            return false;
        }
        if (angle != 0)
            RotatePoint(state.photoWidth, state.photoHeight, angle, state.lens->ptCenter.x, state.lens->ptCenter.y,
                        lens->ptCenter.x, lens->ptCenter.y);
        const double theta = state.radiusAngle;
        lens->dAngleRight = kTwoPi - theta;
        lens->dAngleLeft = theta;
        // The vertical range is held to a quarter turn even when the radius angle is wider, while
        // left and right span θ to 2π − θ.
        lens->dAngleAbove = std::min(theta, kHalfPi);
        lens->dAngleBelow = -std::min(theta, kHalfPi);
        lens->sizeImage = LensSize{};
        state.lensImage->SetLens(lens.get());
    }

    // The size comes from the clone, which carries the turned centre.
    const PanoramaSize size = SizeFor(*lens, state.viewType, choices.limitSize ? &choices.limits : nullptr);
    auto panorama = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    if (!panorama) {
        error = "the lens circle gives no panorama (" + std::to_string(size.width) + "×" + std::to_string(size.height) + ")";
        return false;
    }
    if (const ConversionStatus status =
            ConvertLensWithStatus(*lens, panorama.get(), choices.sampleMode, choices.threads, choices.maps);
        status != ConversionStatus::kOk) {
        error = std::string("the photograph could not be converted with this lens circle: ") +
                ConversionStatusText(status);
        return false;
    }
    PanoramaView& view = panorama->GetView();
    // Visible limits, radius angle and shading are written only for fisheye kinds.
    if (IsFisheyeKind(state.viewType)) {
        CopyVisibleLimits(state, view);
        view.dRadiusAngle = state.radiusAngle;
        double photoSides[4], sides[4];
        // Overhangs are measured with the stored, unturned lens on the unturned photograph, and
        // then moved to the sides they take after the turn.
        ShadeRatios(*state.lens, state.photoWidth, state.photoHeight, photoSides);
        RotateShadeSides(angle, photoSides, sides);
        view.dShadeRatioLeft = sides[0];
        view.dShadeRatioRight = sides[1];
        view.dShadeRatioAbove = sides[2];
        view.dShadeRatioBelow = sides[3];
    }
    view.dViewerHorizontalAngle = 0;
    view.dViewerVerticalAngle = 0;
    view.dViewerZoomRatio = 0;
    if (!WriteIvp(panorama.get())) {
        error = "the panorama's angles cannot be written as IVP text";
        return false;
    }
    panorama->GetPicture()->SetFileName(state.photoPath.c_str());
    if (choices.creditMark != nullptr) StampCreditMark(*panorama->GetPicture(), *choices.creditMark);
    // state.panorama is replaced only after every step has succeeded; on any failure above the
    // previous panorama stays.
    state.panorama = panorama;
    return true;
}

}  // namespace corvato
