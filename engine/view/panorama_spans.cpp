/*
 * Checks that a panorama can be shown and measures the radians its picture spans: across, from the
 * record's left and right angles wrapped into one turn, and up, from its above and below angles.
 */
#include "view/panorama_spans.h"

#include "picture/bitmap.h"
#include "record/panorama.h"
#include "view/view_math.h"

#include <algorithm>
#include <cmath>

namespace view_math {

bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool MeasurePanorama(const Panorama* panorama, PanoramaSpans& spans, std::initializer_list<double> alsoFinite) {
    if (panorama == nullptr) return false;
    const Bitmap24* picture = panorama->GetPicture();
    if (picture == nullptr || picture->GetRows() == nullptr || picture->Width() <= 0 || picture->Height() <= 0)
        return false;
    const PanoramaView& rec = panorama->GetView();
    if (!AllFinite({rec.dAngleRight, rec.dAngleLeft, rec.dAngleAbove, rec.dAngleBelow, rec.dVisibleAngleAbove,
                    rec.dVisibleAngleBelow, rec.dVisibleAngleLeft, rec.dVisibleAngleRight}) ||
        !AllFinite(alsoFinite))
        return false;
    PanoramaSpans s;
    // Equal left and right angles wrap to 0, which marks a full circle rather than an empty span.
    s.horizontal = Mod2Pi(rec.dAngleLeft - rec.dAngleRight);
    s.fullCircle = s.horizontal == 0;
    if (s.fullCircle) s.horizontal = kTwoPi;
    s.vertical = rec.dAngleAbove - rec.dAngleBelow;
    if (!(s.vertical > 0)) return false;
    // For example, 100 rows over 1e-9 radians is 1e11 pixels per radian, so it is refused.
    if (picture->Width() / s.horizontal > kMaxPixelsPerRadian || picture->Height() / s.vertical > kMaxPixelsPerRadian)
        return false;
    // Written only on success, so a refused panorama leaves the caller's spans unchanged.
    spans = s;
    return true;
}

}  // namespace view_math
