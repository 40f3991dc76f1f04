// What the lens-file dialog does with a chosen photograph, without any window: take it in under a
// lens (lens record, placement, panorama size) and convert it into a finished panorama (filter,
// rotation, conversion, fisheye shading, visible angles, IVP text). The dialog and the command-line
// converter both go through here, so that they produce the same panorama from the same choices.
#pragma once

#include "picture/bitmap.h"
#include "lens/lens_image.h"
#include "lens_info_file.h"
#include "lens/lens_model.h"
#include "lens_settings.h"
#include "record/panorama.h"
#include "picture/sample_mode.h"

#include <string>

namespace corvato {

// The dialog's two panorama size limits: the first cuts fisheye and unconverted panoramas (longer
// side), the second the width of round-lens panoramas.
struct SizeLimits {
    int first = 6000;
    int second = 6000;
};

// A photograph taken in under a lens.
struct LensPhotoState {
    std::string photoPath;
    Ref<Bitmap24> photo;            // the photograph the conversion reads (filtered and turned in place)
    Ref<Bitmap24> unfiltered;       // the photograph as it was decoded (the same picture as `photo`
                                    // until the conversion first changes the photograph)
    Ref<Bitmap24> viewPicture;      // the unfiltered photograph reduced (filter_view.h), made on first use
    Ref<LensImage> lensImage;
    Ref<LensModel> lens;            // FisheyeLens for kinds 1 and 2, RoundLens for 3; else null
    Ref<Panorama> panorama;         // sized for the preview by TakePhotoIn, re-made by ConvertPhoto
    LensInfo lensInfo;
    int photoWidth = 0;
    int photoHeight = 0;
    int viewType = -1;
    bool dontConvert = false;
    bool circleExceedsPhoto = false;
    double radiusAngle = 0;         // fisheye: the profile's angle at the outer radius
    // The profile's angle range and (fisheye) visible limits, copied into unconverted panoramas.
    double angleRight = 0, angleLeft = 0, angleAbove = 0, angleBelow = 0;
    double visibleAbove = 0, visibleBelow = 0, visibleLeft = 0, visibleRight = 0;
    // What the photograph last received.
    int appliedProfile = 0;
    double appliedRotation = 0;
};

// Places the lens circle of a new photograph: the dialog gives the stored per-lens settings,
// the converter may override single values afterwards.
using PlacementFor = LensPlacement (*)(const LensSettings& settings, int width, int height, LensKind kind);

// Takes `photo` (a reference is taken) in under the lens information file `lens`, with the lens
// circle at `placement` (used for kinds 1 to 3). Fails with a message when the lens file cannot be
// read, a lens record is needed but cannot be made, or the panorama cannot be created.
bool TakePhotoIn(Bitmap24* photo, const LensInfo& lens, const LensPlacement& placement, SizeLimits limits,
                 LensPhotoState& state, std::string& error);

struct ConversionChoices {
    int filterProfile = 0;      // 0: none
    int rotationPosition = 0;   // the rotation slider, −100 … 100 (fisheye and ordinary photographs),
                                // taken as AllowedRotationPosition gives it
    int threads = 1;            // cores to split the conversion (and the photograph's first copy) over
    SampleMode sampleMode = kSampleBilinear;
    // When set, the converted panorama is cut to the size limits like the preview; the dialog's
    // acceptance keeps the natural size. Either way both sides are scaled alike.
    bool limitSize = false;
    SizeLimits limits;
    // When given, stamped on the result: the panorama's picture, or for an ordinary photograph the
    // photograph itself (the dialog's acceptance; the preview and the converter leave it out).
    const Bitmap32* creditMark = nullptr;
    // A batch's mapping cache, shared by its conversions (the dialog converts one photograph and
    // gives none).
    ConversionMapCache* maps = nullptr;
};

// The rotation slider's position as the dialog lets it be: when a fisheye circle runs off the
// photograph (a free turn would bring white wedges into the circle and leave the shading
// unturned) only quarter turns, below −50 → −100, below 51 → 0, else 100; otherwise the position
// held to −100 … 100.
int AllowedRotationPosition(const LensPhotoState& state, int position);

// Applies filter and rotation to the photograph and converts it into state.panorama: a finished
// panorama whose picture carries the IVP text (and the credit mark when one is given). For an ordinary photograph nothing is converted and
// the panorama stays as it was. False with a message on failure.
bool ConvertPhoto(LensPhotoState& state, const ConversionChoices& choices, std::string& error);

// The placement the dialog uses for a new photograph: the stored settings turned into pixels.
LensPlacement DialogPlacement(const LensSettings& settings, int width, int height, LensKind kind);

}  // namespace corvato
