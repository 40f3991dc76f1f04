// Fisheye (disc) lens: the natural panorama size and the conversion driver.
#include "picture/bitmap.h"
#include "lens/conversion_map_cache.h"
#include "lens/lens_conversion.h"
#include "lens/lens_conversion_common.h"
#include "record/panorama.h"
#include "record/panorama_view.h"
#include "picture/scale_blit.h"
#include "picture/strip_driver.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

using namespace lens_conversion_detail;

namespace {

// The photo is stretched over the whole picture, and a zero result from ScaleBlit24 counts as no
// picture. The lens and view angles are written only after the blit succeeds. The profile's above
// angle is mirrored to give below.
ConversionStatus TakeOverPhoto(FisheyeLensConversion& lens, const Bitmap24* photo, Bitmap24* picture,
                               PanoramaView& view) {
    const FisheyeProfileParams& p = lens.profile;
    if (ScaleBlit24(picture, photo, 0, 0, picture->Width(), picture->Height()) == 0)
        return ConversionStatus::kNoPicture;
    lens.dAngleLeft = p.dAngleLeft;
    lens.dAngleRight = p.dAngleRight;
    lens.dAngleAbove = p.dAngleAbove;
    lens.dAngleBelow = -p.dAngleAbove;
    view.dAngleLeft = lens.dAngleLeft;
    view.dAngleRight = lens.dAngleRight;
    view.dAngleAbove = lens.dAngleAbove;
    view.dAngleBelow = lens.dAngleBelow;
    return ConversionStatus::kOk;
}

}  // namespace

// The natural panorama is a square of the photo's shorter side, e.g. 4000 × 3000 gives 3000 × 3000
// before the request and cap.
PanoramaSize GetFisheyePanoramaSize(const FisheyeLensConversion& lens, int photoWidth, int photoHeight,
                                    PanoramaSize requested) {
    if (lens.profile.curve == nullptr || photoWidth <= 0 || photoHeight <= 0) return {};
    if (lens.profile.bDontConvert) return DontConvertSize(photoWidth, photoHeight);
    const int a = std::min(photoWidth, photoHeight);
    return ApplyRequestAndCap({a, a}, requested);
}

ConversionStatus ConvertFisheyeToPicture(FisheyeLensConversion& lens, const Bitmap24* photo, Bitmap24* picture,
                                         PanoramaView& view, int threads, ConversionMapCache* maps) {
    // This public entry always takes the fast kernel, which uses AVX2 when the processor has it.
    return ConvertFisheyeWithKernel(lens, photo, picture, view, threads, ConversionKernel::kFast, maps);
}

// The order of the checks decides which status a bad call gets: photo, then profile, then picture.
// The no-conversion case returns before the curve-built and angle checks, so it needs none of that
// geometry.
ConversionStatus ConvertFisheyeWithKernel(FisheyeLensConversion& lens, const Bitmap24* photo, Bitmap24* picture,
                                          PanoramaView& view, int threads, ConversionKernel kernel,
                                          ConversionMapCache* maps) {
    const PixelRows source = RowsOf(photo);
    if (source.rows == nullptr) return ConversionStatus::kNoPhoto;
    const FisheyeProfileParams& profile = lens.profile;
    if (profile.curve == nullptr) return ConversionStatus::kNoProfile;
    const PixelRows destination = RowsOf(picture);
    if (destination.rows == nullptr) return ConversionStatus::kNoPicture;
    if (profile.bDontConvert) return TakeOverPhoto(lens, photo, picture, view);
    // Only a curve in use must be built; the equidistant mapping still needs a non-null curve
    // (checked above) but never reads it.
    if (profile.curveInUse && !profile.curve->IsBuilt()) return ConversionStatus::kNoProfile;
    const double left = lens.dAngleLeft, right = lens.dAngleRight;
    const double above = lens.dAngleAbove, below = lens.dAngleBelow;
    const double rimAngle = profile.dAngleAbove;
    if (!AllFinite({lens.dAngleNorthDirection, left, right, above, below, rimAngle}))
        return ConversionStatus::kBadGeometry;

    // hs is the horizontal span taken as non-positive. Example: left = 5, right = 1 gives −4; left
    // = 1, right = 5 gives 4 − 2π ≈ −2.283. Equal angles give 0 and fail below.
    double hs = right - left;
    if (left < right) hs -= kTwoPi;
    const double vs = above - below;
    if (hs == 0 || vs == 0) return ConversionStatus::kZeroSpan;
    // The axis lies inside when it is between left and right (−hs > left) and between above and
    // below.
    if (!(-hs > left && above > 0 && below < 0)) return ConversionStatus::kAxisOutside;

    const int W = destination.width, H = destination.height;
    // The lens must have an image circle that reaches the photo, and the axis column and row must
    // lie on the picture (angle limits outside the usual [0, 2π) could put them anywhere).
    const double axisColumn = left * W / -hs;
    const double axisRowFromTop = H * above / vs;
    if (lens.nRadiusOuter <= 0 || !(rimAngle > 0) ||
        !CircleTouchesPhoto(lens.ptCenterX, lens.ptCenterY, lens.nRadiusOuter, source.width, source.height) ||
        !(axisColumn >= 0 && axisColumn <= W) || !(axisRowFromTop >= 0 && axisRowFromTop <= H))
        return ConversionStatus::kBadGeometry;
    const int C = static_cast<int>(axisColumn);
    const int A = H - static_cast<int>(axisRowFromTop);

    FisheyeMapping mapping;
    mapping.centerX = lens.ptCenterX;
    mapping.centerY = lens.ptCenterY;
    mapping.radius = lens.nRadiusOuter;
    mapping.rimAngle = rimAngle;
    mapping.curve = profile.curveInUse ? profile.curve : nullptr;
    mapping.axisColumn = C;
    mapping.axisRow = A;
    mapping.azimuthStep = hs / W;
    mapping.elevationStep = vs / H;
    // Offsets 0 … max(C, W − C − 1) reach every column and 0 … max(A, H − A − 1) every row, the
    // first column and the bottom row included.
    mapping.columnCount = std::max(C + 1, W - C);
    mapping.rowCount = std::max(A + 1, H - A);
    mapping.width = W;
    mapping.height = H;

    // The tables hold cos and sin of k · azimuthStep for every column offset k. All strips read
    // them, and the mapping points into them, so they must outlive the kernel calls below.
    std::vector<double> cosTable, sinTable;
    try {
        cosTable.resize(static_cast<std::size_t>(mapping.columnCount));
        sinTable.resize(static_cast<std::size_t>(mapping.columnCount));
    } catch (const std::bad_alloc&) {
        return ConversionStatus::kOutOfMemory;
    }
    for (int k = 0; k < mapping.columnCount; ++k) {
        cosTable[k] = std::cos(k * mapping.azimuthStep);
        sinTable[k] = std::sin(k * mapping.azimuthStep);
    }
    mapping.cosTable = cosTable.data();
    mapping.sinTable = sinTable.data();
    // The map cache is consulted only with the fast kernel. A cached map is applied only when its
    // size matches the picture and it fits this photo block; otherwise the mapping is computed
    // afresh.
    const PhotoBlock block = maps != nullptr && kernel == ConversionKernel::kFast ? BlockOf(source) : PhotoBlock{};
    const auto map = block.base != nullptr ? maps->Fisheye(mapping, block) : nullptr;
    if (map && map->width == W && map->height == H && map->Fits(block)) {
        RunInStrips(H, threads, [&](int begin, int end) { ApplyFisheyeSampleMap(*map, block, destination, begin, end); });
    } else if (kernel == ConversionKernel::kReference) {
        ConvertFisheyeReference(mapping, source, destination);
    } else {
        const bool vector = kernel == ConversionKernel::kFast && FisheyeAvx2Available();
        RunInStrips(mapping.rowCount, threads, [&](int begin, int end) {
            if (vector)
                ConvertFisheyeRowsAvx2(mapping, source, destination, begin, end);
            else
                ConvertFisheyeRows(mapping, source, destination, begin, end);
        });
    }

    // Example: left = 1 with north at 1.5 gives 5.783. The view's azimuths are measured from the
    // north direction and wrapped into [0, 2π).
    view.dAngleRight = WrapTwoPi(right - lens.dAngleNorthDirection);
    view.dAngleLeft = WrapTwoPi(left - lens.dAngleNorthDirection);
    view.dAngleAbove = above;
    view.dAngleBelow = below;
    view.dRadiusAngle = rimAngle;
    std::copy(std::begin(profile.dCurveArray), std::end(profile.dCurveArray), std::begin(view.dCurveArray));
    return ConversionStatus::kOk;
}

ConversionStatus ConvertFisheyeToPanorama(FisheyeLensConversion& lens, const Bitmap24* photo, Panorama* panorama,
                                          int threads, ConversionMapCache* maps) {
    // A null panorama is reported as a missing picture.
    if (panorama == nullptr) return ConversionStatus::kNoPicture;
    return ConvertFisheyeToPicture(lens, photo, panorama->GetPicture(), panorama->GetView(), threads, maps);
}
