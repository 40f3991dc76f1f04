// The picture that is copied, saved or printed: the framed view rendered at the output resolution,
// and the size limit of copied and saved pictures.
#pragma once

#include "snapshot_job.h"

#include "picture/bitmap.h"
#include "picture/ref_object.h"

namespace snapshot {

// Copied and saved pictures above this many pixels are reduced (message 10016).
inline constexpr long long kMaximumCopiedPixels = 10'000'000;
// Sizes no sound layout asks for (A3 at 300 dpi is 3508 × 4961): bad settings are refused here
// instead of allocating gigabytes.
inline constexpr int kMaximumOutputSide = 16384;
inline constexpr long long kMaximumOutputPixels = 64'000'000;

// round(resolution × um × 0.00003937007874015748), the output pixels of a length.
int OutputPixels(int resolution, int um);

// Renders the job's framed picture at `resolution` dots per inch: an ordinary picture scaled to
// the size, the wide strip of the panorama, or the live view's direction and zoom on a renderer of
// that size; sharpened with shift 3 when the layout asks. The caller holds the job's mutex. Null
// when the size is empty or absurd or anything cannot be made.
Ref<Bitmap24> MakeOutputPicture(const SnapshotJob& job, int resolution);

// The size after the limit: unchanged up to kMaximumCopiedPixels; above it both sides scaled by
// sqrt(10 000 000 / (width × height)), truncated (3508 × 4961 → 2659 × 3760).
struct LimitedSize {
    int width = 0;
    int height = 0;
    bool reduced = false;
};
LimitedSize LimitCopiedSize(int width, int height);

// The picture after the limit: a copy of the same size when nothing is reduced, otherwise scaled
// with ScaleBlit24. `reduced` tells the caller to show 10016. Null when memory runs out.
Ref<Bitmap24> LimitCopiedPicture(const Bitmap24& picture, bool& reduced);

}  // namespace snapshot
