/*
 * Turns one of three kinds of source into the job's data and its live view. A lens image is
 * converted into a new panorama; when the image has no lens, a fisheye lens is first built from
 * the library folder's profile and LensLock.ini. A panorama is used directly. An ordinary picture
 * only sets up a window onto itself. ResizeLiveView then builds or refits the view: it moves the
 * plain window, or it makes a fresh renderer that carries over the old direction and zoom.
 */
#include "source_preparation.h"

#include "ini_file.h"

#include "lens/fisheye_lens.h"
#include "lens/lens_conversion.h"
#include "lens/lens_image.h"
#include "lens/lens_profile.h"
#include "record/panorama.h"
#include "view/view_renderer.h"
#include "xml/xml_document.h"

#include "plain_window.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace snapshot {

namespace {

// The interpolation mode passed both to the lens-to-panorama conversion and to the renderer's
// Draw.
constexpr int kBilinear = 1;
// The live view starts at this size; the preview fits it to its frame at once.
constexpr int kInitialLiveWidth = 320;
constexpr int kInitialLiveHeight = 240;
// The largest side accepted by ResizeLiveView, checked before any renderer is made.
constexpr int kMaximumLiveSide = 16384;

// The value of a LensLock.ini key when all of it is a finite number, else the default.
double LockValue(const IniFile& ini, const char* key, double fallback) {
    // Empty text, trailing characters such as "1.5x", and inf or nan all give the fallback.
    // from_chars ignores the locale, so the decimal separator is always '.'.
    const std::string text = ini.GetString("LensLock", key, {});
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return fallback;
    return value;
}

Ref<FisheyeLensProfile> ReadFisheyeProfile(const std::string& path) {
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    if (!document) return {};
    document->SetFileName(path.c_str());
    if (path.size() >= FileObject::kFileNameSize || document->Load() != 0) return {};
    Ref<FisheyeLensProfile> profile = Ref<FisheyeLensProfile>::Adopt(CreateFisheyeLensProfile());
    if (!profile || !profile->LoadProfile(document.get())) return {};
    return profile;
}

// A fisheye lens from the library's lens.ivl, placed on `photo` by LensLock.ini.
Ref<LensModel> MakeDeliveredLens(const std::string& folder, const Bitmap24& photo) {
    // Both the profile and a usable placement are required; if either is missing, no lens is made
    // and preparation of the lens image fails.
    Ref<FisheyeLensProfile> profile = ReadFisheyeProfile(folder + kLensProfileFile);
    if (!profile) return {};
    LensPlacement placement;
    if (!PlaceLens(ReadLensLock(folder), photo.Width(), photo.Height(), placement)) return {};
    Ref<FisheyeLens> lens = Ref<FisheyeLens>::Adopt(CreateFisheyeLens(profile.get()));
    if (!lens) return {};
    lens->ptCenter = {placement.centerX, placement.centerY};
    lens->nRadiusOuter = placement.radius;
    // The geometry belongs to this photograph's size: attaching it changes nothing.
    lens->sizeImage = {photo.Width(), photo.Height()};
    // Returned as the general lens type, retaining the fisheye object so that it outlives the
    // local `lens`.
    return Ref<LensModel>::Retain(lens.get());
}

double Ratio(double overlap, double radius) { return overlap / radius; }

}  // namespace

// A missing file keeps all three LensLockValues defaults, and an unreadable key keeps just its own
// default.
LensLockValues ReadLensLock(const std::string& folder) {
    IniFile ini;
    LensLockValues values;
    if (!ini.Load(folder + kLensLockFile)) return values;
    values.centerX = LockValue(ini, "LensCenterX", values.centerX);
    values.centerY = LockValue(ini, "LensCenterY", values.centerY);
    values.radius = LockValue(ini, "LensRadius", values.radius);
    return values;
}

bool PlaceLens(const LensLockValues& values, int width, int height, LensPlacement& placement) {
    if (width <= 0 || height <= 0) return false;
    // centerY counts up from the bottom, so it is flipped into rows. For example, a 4000×3000
    // photo with centre 0.5, 0.4 and radius 0.9 gives cx 2000, cy 1800 and radius 0.9×3000/2 =
    // 1350.
    const double cx = width * values.centerX;
    const double cy = (1 - values.centerY) * height;
    const double radius = values.radius * std::min(width, height) / 2;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return false;
    // A circle some times larger than the photograph, or a centre a photograph's size away from
    // it, is a damaged setting and not a lens.
    const double longer = std::max(width, height);
    // With a longer side of 4000, the radius must lie between 1 and 16000, and the centre may lie
    // up to one photo size beyond each edge.
    if (radius < 1 || radius > 4 * longer) return false;
    if (cx < -width || cx > 2.0 * width || cy < -height || cy > 2.0 * height) return false;
    // Truncation can shrink the radius, so the result is checked again after the cast.
    placement = {static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(radius)};
    return placement.radius >= 1;
}

// For each edge the lens circle crosses, records the fraction of the radius that lies outside the
// photo; edges it does not reach keep the view's existing value. For example, r 1350 with cx 1000
// gives a left ratio of 350/1350 ≈ 0.26. Above pairs with height − cy, and below pairs with cy.
void SetShadeRatios(PanoramaView& view, const LensPlacement& placement, int width, int height) {
    const double r = placement.radius, cx = placement.centerX, cy = placement.centerY;
    // Stops before dividing by a zero or negative radius.
    if (r <= 0) return;
    if (r > cx) view.dShadeRatioLeft = Ratio(r - cx, r);
    if (r > width - cx) view.dShadeRatioRight = Ratio(r - (width - cx), r);
    if (r > height - cy) view.dShadeRatioAbove = Ratio(r - (height - cy), r);
    if (r > cy) view.dShadeRatioBelow = Ratio(r - cy, r);
}

bool PrepareFromLensImage(SnapshotJob& job, LensImage* image) {
    if (image == nullptr) return false;
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(image->GetImage());
    if (!photo || photo->Width() <= 0 || photo->Height() <= 0) return false;
    Ref<LensModel> lens = Ref<LensModel>::Adopt(image->GetLens());
    if (!lens) {
        // Only an image without a lens of its own gets one made from the library folder's files,
        // and the image keeps that lens afterwards.
        lens = MakeDeliveredLens(job.libraryFolder, *photo);
        if (!lens) return false;
        image->SetLens(lens.get());  // the holder attaches the photograph
    }
    const PanoramaSize size = image->GetPanoramaSize();
    if (size.width <= 0 || size.height <= 0) return false;
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(size.width, size.height));
    // Confirms that the new panorama has a picture of the requested width before converting into
    // it.
    if (!panorama || !panorama->GetPicture() || panorama->GetPicture()->Width() != size.width) return false;
    // The same pixels as the holder's own conversion, on every core.
    if (!ConvertLensToPanorama(*lens, panorama.get(), kBilinear, DefaultConversionThreads())) return false;
    PanoramaView& view = panorama->GetView();
    view.dVisibleAngleAbove = view.dVisibleAngleBelow = view.dVisibleAngleLeft = view.dVisibleAngleRight = 0;
    // Shade ratios are set only for fisheye lenses, taken from the lens's own centre and outer
    // radius, so a lens the image already had is used as it stands.
    if (lens->IsKindOf(kTypeFisheyeLens))
        SetShadeRatios(view, {lens->ptCenter.x, lens->ptCenter.y, lens->nRadiusOuter}, photo->Width(), photo->Height());

    job.lensImage = Ref<LensImage>::Retain(image);
    job.lensModel = lens;
    job.panorama = panorama;
    job.plainPictureJob = false;
    // The job's sources are already replaced at this point, so a failed live view returns false
    // while keeping them.
    return ResizeLiveView(job, kInitialLiveWidth, kInitialLiveHeight);
}

bool PrepareFromPanorama(SnapshotJob& job, Panorama* panorama) {
    if (panorama == nullptr || panorama->GetPicture() == nullptr || panorama->GetPicture()->Width() <= 0) return false;
    job.panorama = Ref<Panorama>::Retain(panorama);
    job.plainPictureJob = false;
    return ResizeLiveView(job, kInitialLiveWidth, kInitialLiveHeight);
}

bool PrepareFromPlainPicture(SnapshotJob& job, Bitmap24* picture) {
    if (picture == nullptr || picture->Width() <= 0 || picture->Height() <= 0) return false;
    job.plainPicture = Ref<Bitmap24>::Retain(picture);
    job.plainPictureJob = true;
    // Wide view is switched off, and the window starts as the whole picture at magnification 1; no
    // renderer is involved for ordinary pictures.
    job.layout.wideView = false;
    job.plainLeft = job.plainTop = 0;
    job.plainWidth = picture->Width();
    job.plainHeight = picture->Height();
    job.plainMagnification = 1.0;
    return true;
}

bool ResizeLiveView(SnapshotJob& job, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaximumLiveSide || height > kMaximumLiveSide) return false;
    if (job.plainPictureJob) {
        const Bitmap24* source = job.plainPicture.get();
        if (source == nullptr) return false;
        PlainWindow window{job.plainWidth, job.plainHeight, job.plainLeft, job.plainTop};
        // The stored window is first pulled inside the picture and then reshaped to the requested
        // frame. The job's window changes only when fitting succeeds.
        KeepPlainWindowInside(window, source->Width(), source->Height());
        // The fitted window may reach past the picture on one axis: that part shows black.
        if (!FitPlainWindow(window, width, height, source->Width(), source->Height())) return false;
        job.plainLeft = window.x;
        job.plainTop = window.y;
        job.plainWidth = window.width;
        job.plainHeight = window.height;
        job.plainMagnification = GetPlainWindowMagnification(window, source->Width(), source->Height());
        return true;
    }
    if (!job.panorama) return false;
    Ref<ViewRenderer> renderer = Ref<ViewRenderer>::Adopt(CreateViewRenderer(width, height));
    if (!renderer || !renderer->AttachPanorama(job.panorama.get())) return false;
    // Carries the previous view's zoom, azimuth and elevation over, so resizing the frame keeps
    // where the user was looking. On the first call there is no previous view and the renderer's
    // defaults stand.
    if (job.liveView) {
        renderer->SetZoom(job.liveView->GetZoom());
        renderer->SetAzimuth(job.liveView->GetAzimuth());
        renderer->SetElevation(job.liveView->GetElevation());
    }
    // The new renderer replaces the old one only after a successful draw, so a failure keeps the
    // previous live view.
    if (!renderer->Draw(kBilinear)) return false;
    job.liveView = renderer;
    return true;
}

}  // namespace snapshot
