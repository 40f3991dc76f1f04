/*
 * Turns an opened picture into a panorama. A comment beginning with the IVP magic line is read as
 * the record; otherwise a near-2:1 picture is taken as a whole sphere. `how` reports which way was
 * taken.
 */
#include "record/picture_panorama.h"

#include "record/ivp_text.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr int kShapeTolerancePercent = 1;

bool CommentStartsAsRecord(const Bitmap24& picture) {
    const char* comment = picture.GetComment();
    return comment != nullptr && std::strncmp(comment, kIvpMagic, kIvpMagicSize) == 0;
}
}  // namespace

bool IsTwoToOne(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // For example, 4000 × 1995 differs by 10, and 1000 ≤ 4000, so it is accepted; 4000 × 1970
    // differs by 60, and 6000 > 4000, so it is refused.
    const long long difference = std::llabs(static_cast<long long>(width) - 2LL * height);
    return difference * 100 <= static_cast<long long>(width) * kShapeTolerancePercent;
}

void SetPlainSphere(PanoramaView& view) {
    ResetPanoramaViewForIvp(view);
    // Column 0 stands for dAngleLeft and the azimuth falls to the right: with the left edge at π
    // the middle column is 0, the direction the first view looks in.
    view.dAngleLeft = kPi;
    view.dAngleRight = kPi;
}

Panorama* CreatePanoramaForPicture(Bitmap24* picture, PictureRecord& how) {
    how = PictureRecord::kMissing;
    if (picture == nullptr) return nullptr;
    // Once the magic line is there, an unreadable record is reported as such and the plain-sphere
    // fallback is not tried.
    if (CommentStartsAsRecord(*picture)) {
        Panorama* panorama = CreatePanoramaFromIvp(picture);
        how = panorama != nullptr ? PictureRecord::kCarried : PictureRecord::kUnreadable;
        return panorama;
    }
    if (!IsTwoToOne(picture->Width(), picture->Height())) return nullptr;
    Panorama* panorama = CreatePanoramaFromXml(nullptr, picture);
    if (panorama == nullptr) return nullptr;
    SetPlainSphere(panorama->GetView());
    how = PictureRecord::kAssumedSphere;
    return panorama;
}
