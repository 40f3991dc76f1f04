// Round (ring) lens: the natural panorama size and the conversion driver.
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

// Radii beyond this are not photographs; clamping the table here keeps every fixed-point position
// (2^18 trigonometry × radius, shifted by 10) far inside 64 bits.
constexpr double kMaxTableRadius = double(1 << 24);

// Both limits zero mean a full circle and are stored as zeros. Otherwise the driver's normalised
// limits, where left may already have had 2π added, are wrapped by WrapTwoPi.
void SetRoundAngles(PanoramaView& view, const RoundLensConversion& lens, double right, double left) {
    if (lens.dAngleRight == 0 && lens.dAngleLeft == 0) {
        view.dAngleRight = 0;
        view.dAngleLeft = 0;
    } else {
        // Column c samples the photo angle north − left + c·dφ, which is azimuth left − c·dφ: the
        // lens's limits already are azimuths, and subtracting north again would shift the record
        // by exactly the north angle.
        view.dAngleRight = WrapTwoPi(right);
        view.dAngleLeft = WrapTwoPi(left);
    }
    // A reversed lens flips the rows, so above and below swap and change sign: above 0.5 and below
    // −0.3 become above 0.3 and below −0.5.
    if (lens.bReverseVertical) {
        view.dAngleAbove = -lens.dAngleBelow;
        view.dAngleBelow = -lens.dAngleAbove;
    } else {
        view.dAngleAbove = lens.dAngleAbove;
        view.dAngleBelow = lens.dAngleBelow;
    }
}

// For a profile that says not to convert: the photo is scaled into the picture as it is, and the
// profile's four limits replace those of the lens record and the view.
ConversionStatus TakeOverPhoto(RoundLensConversion& lens, const Bitmap24* photo, Bitmap24* picture,
                               PanoramaView& view) {
    const RoundProfileParams& p = lens.profile;
    // A zero result from ScaleBlit24 is reported as kNoPicture before the lens or view is changed.
    if (ScaleBlit24(picture, photo, 0, 0, picture->Width(), picture->Height()) == 0)
        return ConversionStatus::kNoPicture;
    lens.dAngleLeft = p.dAngleLeft;
    lens.dAngleRight = p.dAngleRight;
    lens.dAngleAbove = p.dAngleAbove;
    lens.dAngleBelow = p.dAngleBelow;
    view.dAngleLeft = p.dAngleLeft;
    view.dAngleRight = p.dAngleRight;
    view.dAngleAbove = p.dAngleAbove;
    view.dAngleBelow = p.dAngleBelow;
    return ConversionStatus::kOk;
}

}  // namespace

// Natural size from the photo height. With photoHeight 1000 and ratio 0.3: h2 = 500 and 500·2π
// truncates to 3141. Rounded up to 16 that is 3152, halved to a width of 1576. Rows are 500·0.7 =
// 350, rounded up to 16 for a height of 352.
PanoramaSize GetRoundPanoramaSize(const RoundLensConversion& lens, int photoWidth, int photoHeight,
                                  PanoramaSize requested) {
    // The size needs a profile curve and a positive photo size.
    if (lens.profile.curve == nullptr || photoWidth <= 0 || photoHeight <= 0) return {};
    if (lens.profile.bDontConvert) return DontConvertSize(photoWidth, photoHeight);
    const double ratio = lens.profile.dRadiusRatio;
    // A ratio of 1 or more would leave zero or negative rows, and NaN or infinity has no size, so
    // both give an empty size.
    if (!std::isfinite(ratio) || ratio >= 1) return {};
    const long long h2 = photoHeight / 2;
    const long long width = ((static_cast<long long>(h2 * kTwoPi) + 15) & ~15LL) / 2;
    // A negative ratio would ask for more rows than the ring has; more than the largest side is
    // never used, so the product is bounded before truncation.
    const double rows = std::min(h2 * (1 - ratio), double(kMaxPanoramaSide) * 16);
    const long long height = (static_cast<long long>(rows) + 15) & ~15LL;
    // Width is capped at kMaxPanoramaSide·16 before narrowing to int; ApplyRequestAndCap then
    // applies the request and the final cap.
    const PanoramaSize natural{static_cast<int>(std::min<long long>(width, kMaxPanoramaSide * 16LL)),
                               static_cast<int>(height)};
    return ApplyRequestAndCap(natural, requested);
}

ConversionStatus ConvertRoundToPicture(RoundLensConversion& lens, const Bitmap24* photo, Bitmap24* picture,
                                       PanoramaView& view, SampleMode mode, int threads, ConversionMapCache* maps) {
    return ConvertRoundWithKernel(lens, photo, picture, view, mode, threads, ConversionKernel::kFast, maps);
}

// Each failing check returns its status before any kernel runs. Only the take-over path writes the
// picture without passing the angle and geometry checks.
ConversionStatus ConvertRoundWithKernel(RoundLensConversion& lens, const Bitmap24* photo, Bitmap24* picture,
                                        PanoramaView& view, SampleMode mode, int threads, ConversionKernel kernel,
                                        ConversionMapCache* maps) {
    const PixelRows source = RowsOf(photo);
    if (source.rows == nullptr) return ConversionStatus::kNoPhoto;
    const RoundProfileParams& profile = lens.profile;
    if (profile.curve == nullptr) return ConversionStatus::kNoProfile;
    const PixelRows destination = RowsOf(picture);
    if (destination.rows == nullptr) return ConversionStatus::kNoPicture;
    if (profile.bDontConvert) return TakeOverPhoto(lens, photo, picture, view);
    // A curve that exists but is not built fails only here; the take-over path above never
    // evaluates it.
    if (!profile.curve->IsBuilt()) return ConversionStatus::kNoProfile;
    // Every angle must be finite, or NaN would run into every position.
    if (!AllFinite({lens.dAngleNorthDirection, lens.dAngleRight, lens.dAngleLeft, lens.dAngleAbove,
                    lens.dAngleBelow, profile.dAngleAbove, profile.dAngleBelow}))
        return ConversionStatus::kBadGeometry;

    // Both limits zero mean the full circle 0 … 2π. When right > left the range wraps past zero,
    // so left gains 2π: right 5.5 and left 0.5 give left ≈ 6.78 and hspan ≈ 1.28.
    double right = lens.dAngleRight, left = lens.dAngleLeft;
    if (right == 0 && left == 0) {
        left = kTwoPi;
        right = 0;
    } else if (right > left) {
        left += kTwoPi;
    }
    const double pspan = profile.dAngleAbove - profile.dAngleBelow;
    const double hspan = left - right;
    // pspan divides below; a zero horizontal span would give every column the same angle.
    if (pspan == 0 || hspan == 0) return ConversionStatus::kZeroSpan;

    // A ring needs 0 ≤ inner < outer and must reach the photo somewhere.
    if (lens.nRadiusInner < 0 || lens.nRadiusOuter <= lens.nRadiusInner ||
        !CircleTouchesPhoto(lens.ptCenterX, lens.ptCenterY, lens.nRadiusOuter, source.width, source.height))
        return ConversionStatus::kBadGeometry;

    const int W = destination.width, H = destination.height;
    const double columnStep = hspan / W;
    // s is the lens's vertical range per row as a fraction of the profile's range. With profile
    // limits 1 and −1, lens limits 0.5 and −0.5 and H = 100, s = 0.005. Unmirrored, t0 = 0.75 and
    // t falls to 0.255 at row 99; mirrored, t0 = 0.25 and t rises.
    const double s = (lens.dAngleAbove - lens.dAngleBelow) / H / pspan;
    double t0, step;
    if (!profile.bMirror) {
        t0 = (profile.dAngleAbove - lens.dAngleBelow) / pspan;
        step = -s;
    } else {
        t0 = (lens.dAngleBelow - profile.dAngleBelow) / pspan;
        step = s;
    }

    // Allocation failure becomes kOutOfMemory instead of an exception; the column tables are
    // allocated even when the cache will supply them.
    std::vector<int> radius, sinTable, cosTable;
    try {
        radius.resize(static_cast<std::size_t>(H));
        sinTable.resize(static_cast<std::size_t>(W));
        cosTable.resize(static_cast<std::size_t>(W));
    } catch (const std::bad_alloc&) {
        return ConversionStatus::kOutOfMemory;
    }
    const double span = static_cast<double>(lens.nRadiusOuter - lens.nRadiusInner);
    for (int r = 0; r < H; ++r) {
        // The radius is inner + span × curve(t). NaN fails the conversion, and infinite or huge
        // values are clamped to ±2^24 before the int cast.
        const double value = lens.nRadiusInner + span * profile.curve->Evaluate(t0 + r * step);
        if (std::isnan(value)) return ConversionStatus::kBadGeometry;
        radius[r] = static_cast<int>(std::clamp(value, -kMaxTableRadius, kMaxTableRadius));
    }

    RoundMapping mapping;
    mapping.centerX = lens.ptCenterX;
    mapping.centerY = lens.ptCenterY;
    mapping.firstAngle = lens.dAngleNorthDirection - left;
    mapping.angleStep = columnStep;
    mapping.radius = radius.data();
    mapping.width = W;
    mapping.height = H;
    mapping.reverse = lens.bReverseVertical;
    // The reference kernel runs on the caller's thread with its own trigonometry, ignoring the
    // cache and the thread count.
    if (kernel == ConversionKernel::kReference) {
        ConvertRoundReference(mapping, source, destination, mode);
    } else {
        // The cache serves only the fast kernel; when it returns nothing, the tables are built
        // locally.
        const auto columns = maps != nullptr && kernel == ConversionKernel::kFast ? maps->RoundColumns(mapping) : nullptr;
        if (!columns) BuildRoundColumnTables(mapping, sinTable.data(), cosTable.data());
        const int* sines = columns ? columns->sinTable.data() : sinTable.data();
        const int* cosines = columns ? columns->cosTable.data() : cosTable.data();
        // The vector kernel runs only for kFast on a processor with AVX2; kScalar always uses
        // ConvertRoundRows.
        const bool vector = kernel == ConversionKernel::kFast && RoundRowsAvx2Available();
        // RunInStrips splits the H memory rows into ranges. Each range writes only its own rows
        // and shares the read-only tables and mapping.
        RunInStrips(H, threads, [&](int begin, int end) {
            if (vector)
                ConvertRoundRowsAvx2(mapping, sines, cosines, source, destination, mode, begin, end);
            else
                ConvertRoundRows(mapping, sines, cosines, source, destination, mode, begin, end);
        });
    }

    // The view's limits are set only after pixels are written, from the normalised right and left.
    SetRoundAngles(view, lens, right, left);
    return ConversionStatus::kOk;
}

ConversionStatus ConvertRoundToPanorama(RoundLensConversion& lens, const Bitmap24* photo, Panorama* panorama,
                                        SampleMode mode, int threads, ConversionMapCache* maps) {
    // A null panorama is reported as kNoPicture.
    if (panorama == nullptr) return ConversionStatus::kNoPicture;
    return ConvertRoundToPicture(lens, photo, panorama->GetPicture(), panorama->GetView(), mode, threads, maps);
}
