#include "lens/lens_model.h"

#include "picture/bitmap.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::int32_t TruncToInt32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (value <= kMin) return std::numeric_limits<std::int32_t>::min();
    if (value >= kMax) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::int32_t MulDivInt32(std::int32_t a, std::int32_t b, std::int32_t c) {
    // |a·b| < 2^62, so the product fits; the quotient is cut towards zero as in 32-bit C.
    const std::int64_t q = static_cast<std::int64_t>(a) * b / c;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

LensModel::~LensModel() { ReleaseAndClear(photo_); }

void LensModel::ReplacePhoto(Bitmap24* photo) {
    AssignRef(photo_, photo);
}

PanoramaSize LensModel::GetRequestedSize() const {
    return RequestedPanoramaSize(dAngleRight, dAngleLeft, dAngleAbove, dAngleBelow);
}

bool LensModel::RescaleGeometry(int width, int height, std::int32_t* inner) {
    const std::int32_t oldWidth = sizeImage.cx, oldHeight = sizeImage.cy;
    // A negative recorded size can only come from a damaged lock; scaling by it would mirror the
    // centre out of the photo, so it is refused like an unknown (zero) size.
    if (oldWidth <= 0 || oldHeight <= 0 || width <= 0 || height <= 0) return false;
    ptCenter.x = MulDivInt32(width, ptCenter.x, oldWidth);
    ptCenter.y = MulDivInt32(height, ptCenter.y, oldHeight);
    const std::int32_t newSide = std::min(width, height), oldSide = std::min(oldWidth, oldHeight);
    if (inner) *inner = MulDivInt32(newSide, *inner, oldSide);
    nRadiusOuter = MulDivInt32(newSide, nRadiusOuter, oldSide);
    // No circle needs to be larger than the photo's diagonal.
    const double diagonal = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    const std::int32_t limit = TruncToInt32(diagonal) / 2;
    if (nRadiusOuter > limit) nRadiusOuter = limit;
    sizeImage = {width, height};
    return true;
}

void LensModel::CopyGeometryTo(LensModel& other) const {
    other.ptCenter = ptCenter;
    other.nRadiusOuter = nRadiusOuter;
    other.dAngleNorthDirection = dAngleNorthDirection;
    other.dAngleRight = dAngleRight;
    other.dAngleLeft = dAngleLeft;
    other.dAngleAbove = dAngleAbove;
    other.dAngleBelow = dAngleBelow;
    other.sizeImage = sizeImage;
}
