/*
 * Builds the bitmap that is copied, saved or printed from a snapshot job, and limits the size of
 * pictures handed on for copying. MakeOutputPicture turns the layout's picture size into pixels
 * with OutputPixels and refuses sizes outside the output limits. It then picks one source: the
 * job's ordinary picture scaled through its window, the panorama's wide strip, or a perspective
 * renderer set to the live view's direction and zoom. When the layout asks, it sharpens the result
 * into a second bitmap. LimitCopiedSize and LimitCopiedPicture shrink a finished picture to at
 * most kMaximumCopiedPixels while keeping its proportions.
 */
#include "output_picture.h"

#include "picture/scale_blit.h"
#include "record/panorama.h"
#include "view/view_renderer.h"
#include "view/wide_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace snapshot {

namespace {

constexpr double kInchesPerUm = 0.00003937007874015748;
constexpr int kBilinear = 1;
constexpr int kSharpenShift = 3;

// The sides are checked first, and the product is taken in long long, so the pixel limit is
// compared without int overflow.
bool IsSoundSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaximumOutputSide && height <= kMaximumOutputSide &&
           static_cast<long long>(width) * height <= kMaximumOutputPixels;
}

Ref<Bitmap24> NewPicture(int width, int height) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || !picture->Create(width, height)) return {};
    return picture;
}

// The shown window of an ordinary picture scaled to width × height (where the window reaches past
// the picture the result stays black), or the whole picture when there is no window.
Ref<Bitmap24> ScaledPlainPicture(const SnapshotJob& job, int width, int height) {
    const Bitmap24* source = job.plainPicture.get();
    if (source == nullptr || source->Width() <= 0 || source->Height() <= 0) return {};
    Ref<Bitmap24> picture = NewPicture(width, height);
    if (!picture) return {};
    const std::int64_t sw = source->Width(), sh = source->Height();
    std::int64_t wx = job.plainLeft, wy = job.plainTop, ww = job.plainWidth, wh = job.plainHeight;
    if (ww <= 0 || wh <= 0) wx = 0, wy = 0, ww = sw, wh = sh;
    // The whole source scaled so that the window fills the picture, placed so that the window's
    // top-left corner lands on (0, 0); ScaleBlit24 clips what falls outside.
    const std::int64_t drawWidth = sw * width / ww, drawHeight = sh * height / wh;
    // For example, take a 1000 × 500 source with the window at (100, 50) sized 500 × 250, and a
    // 2000 × 1000 output. The source is drawn at 4000 × 2000 with offset (-400, -200), so the
    // window exactly fills the picture.
    const std::int64_t left = -wx * width / ww, top = -wy * height / wh;
    // Zooming far into a small window can give a draw size beyond int. Such a size is refused
    // rather than truncated.
    if (drawWidth > INT32_MAX || drawHeight > INT32_MAX) return {};
    if (!ScaleBlit24(picture.get(), source, static_cast<int>(left), static_cast<int>(top), static_cast<int>(drawWidth),
                     static_cast<int>(drawHeight)))
        return {};
    return picture;
}

Ref<Bitmap24> WideStrip(Panorama* panorama, int width, int height) {
    Ref<WideView> wide = Ref<WideView>::Adopt(CreateWideView(width, height, 1));
    if (!wide || !wide->AttachPanorama(panorama) || !wide->Draw(kBilinear)) return {};
    return Ref<Bitmap24>::Retain(wide->GetStrip(0));
}

Ref<Bitmap24> PerspectiveView(const SnapshotJob& job, int width, int height) {
    Ref<ViewRenderer> renderer = Ref<ViewRenderer>::Adopt(CreateViewRenderer(width, height));
    if (!renderer || !renderer->AttachPanorama(job.panorama.get())) return {};
    // Without a live view, the renderer's direction and zoom are left as the renderer was created.
    if (job.liveView) {
        renderer->SetZoom(job.liveView->GetZoom());
        renderer->SetAzimuth(job.liveView->GetAzimuth());
        renderer->SetElevation(job.liveView->GetElevation());
    }
    if (!renderer->Draw(kBilinear)) return {};
    return Ref<Bitmap24>::Retain(renderer->GetTarget());
}

}  // namespace

int OutputPixels(int resolution, int um) {
    // For example, A3's 297000 µm at 300 dpi is 3507.87, which rounds to 3508 pixels. The negated
    // test also turns a NaN, zero or negative product into 0, which IsSoundSize then refuses.
    const double pixels = std::floor(static_cast<double>(resolution) * um * kInchesPerUm + 0.5);
    if (!(pixels > 0)) return 0;
    return pixels >= INT32_MAX ? INT32_MAX : static_cast<int>(pixels);
}

Ref<Bitmap24> MakeOutputPicture(const SnapshotJob& job, int resolution) {
    const int width = OutputPixels(resolution, job.layout.pictureWidth);
    const int height = OutputPixels(resolution, job.layout.pictureHeight);
    if (!IsSoundSize(width, height)) return {};
    Ref<Bitmap24> picture;
    // An ordinary-picture job is drawn from its picture even when a panorama is attached. The
    // panorama is checked only for the other two sources.
    if (job.plainPictureJob)
        picture = ScaledPlainPicture(job, width, height);
    else if (!job.panorama)
        return {};
    else if (job.layout.wideView)
        picture = WideStrip(job.panorama.get(), width, height);
    else
        picture = PerspectiveView(job, width, height);
    // Without sharpening, the rendered picture is returned as is. Otherwise it is read and the
    // sharpened result is written to a separate bitmap of the same size.
    if (!picture || !job.layout.sharpen) return picture;
    Ref<Bitmap24> sharpened = NewPicture(width, height);
    if (!sharpened || !picture->Sharpen(sharpened.get(), kSharpenShift)) return {};
    return sharpened;
}

LimitedSize LimitCopiedSize(int width, int height) {
    const long long pixels = static_cast<long long>(width) * height;
    if (width <= 0 || height <= 0 || pixels <= kMaximumCopiedPixels) return {width, height, false};
    const double factor = std::sqrt(static_cast<double>(kMaximumCopiedPixels) / static_cast<double>(pixels));
    // For example, 4000 × 5000 is 20 000 000 pixels, so the factor is sqrt(0.5) ≈ 0.7071, giving
    // 2828 × 3535. Truncating both sides keeps the product at or under the limit.
    return {static_cast<int>(width * factor), static_cast<int>(height * factor), true};
}

Ref<Bitmap24> LimitCopiedPicture(const Bitmap24& picture, bool& reduced) {
    const LimitedSize size = LimitCopiedSize(picture.Width(), picture.Height());
    reduced = size.reduced;
    // The result is at least 1 × 1, so an extreme aspect whose short side truncates to 0 still
    // gets a bitmap.
    Ref<Bitmap24> result = NewPicture(std::max(size.width, 1), std::max(size.height, 1));
    if (!result || picture.Width() <= 0 || picture.Height() <= 0) return {};
    if (!size.reduced) {
        // The size is unchanged, so the rows are copied as one block of the source's Stride ×
        // Height bytes.
        std::memcpy(result->GetBits(), picture.GetBits(), picture.Stride() * static_cast<std::size_t>(picture.Height()));
        return result;
    }
    if (!ScaleBlit24(result.get(), &picture, 0, 0, size.width, size.height)) return {};
    return result;
}

}  // namespace snapshot
