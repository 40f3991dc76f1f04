// The wide view: the whole horizontal range of a panorama at once, as a vertical cylinder cut into
// `count` strip pictures of equal size lying side by side. Vertical lines stay vertical and the
// horizon stays straight; rows follow the tangent of the elevation (a cylinder seen from inside).
#pragma once

#include "picture/bitmap.h"
#include "picture/ref_object.h"
#include "picture/sample_mode.h"

#include <cstdint>
#include <memory>

class Panorama;

class WideView final : public RefObject {
public:
    ~WideView() override;
    bool IsKindOf(int typeId) const override { return typeId == kTypeWideView; }

    // Shows `panorama` (taking a reference, releasing the previous one). Refused with false, the
    // view unchanged, for a null panorama, one without pixels, or angles that cannot be shown
    // (non-finite, no vertical span, a centre elevation at or beyond ±π/2).
    [[nodiscard]] bool AttachPanorama(Panorama* panorama);
    Panorama* GetPanorama() const { return panorama_; }

    // Draws every strip. Re-derives the scale, centre and row table first when the panorama's angles
    // changed since they were computed. False without a panorama, for angles that cannot be shown
    // or an unknown sample mode (nothing drawn).
    bool Draw(int sampleMode);
    // The kernel: strip rows rowBegin … rowEnd − 1 of every strip. Disjoint ranges may run at once.
    bool DrawRows(int sampleMode, int rowBegin, int rowEnd) const;

    int GetStripCount() const { return stripCount_; }
    int GetStripWidth() const { return stripWidth_; }
    int GetStripHeight() const { return stripHeight_; }
    // Strip i (0 = the left end of the range), without a new reference; null out of range.
    Bitmap24* GetStrip(int i) const;

    double GetCenterElevation() const { return center_; }
    double GetUpperElevation() const { return upper_; }
    double GetLowerElevation() const { return lower_; }
    // Pixels per radian across the strips.
    double GetHorizontalScale() const { return scale_; }
    // Panorama row of strip row k in 8-bit fixed point (the row table).
    std::int64_t RowTableEntry(int k) const { return rowTable_[static_cast<std::size_t>(k)]; }

private:
    friend WideView* CreateWideView(int, int, int);
    WideView() = default;
    bool Derive();  // scale, centre, limits and row table from the panorama's current angles

    int stripWidth_ = 0;
    int stripHeight_ = 0;
    int stripCount_ = 0;
    std::unique_ptr<Bitmap24*[]> strips_;
    std::unique_ptr<std::int64_t[]> rowTable_;

    Panorama* panorama_ = nullptr;
    // The angles the derived values were computed from.
    double right_ = 0, left_ = 0, above_ = 0, below_ = 0;
    bool derived_ = false;
    double scale_ = 0;
    bool fullCircle_ = false;  // the span is a whole turn: the last column meets column 0
    double center_ = 0;
    double upper_ = 0;
    double lower_ = 0;
};

// `count` strips of width × height pixels. Null for non-positive sizes, strips whose memory together
// would exceed the picture cap, or when memory is exhausted.
WideView* CreateWideView(int stripWidth, int stripHeight, int stripCount);
