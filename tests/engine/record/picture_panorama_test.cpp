// Pictures as people open them: with a panorama record, as a plain 2:1 equirectangular picture from a
// camera or stitcher, or as neither.
#include "record/first_view.h"
#include "record/ivp_text.h"
#include "record/picture_panorama.h"
#include "view/view_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compared exactly, as kPi / 2, with dAngleAbove.
constexpr double kPi = 3.141592653589793;

// The comment is where a picture carries its record text. A null comment leaves the picture
// without one.
Ref<Bitmap24> NewPicture(int width, int height, const char* comment) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_TRUE(picture && picture->Create(width, height));
    if (comment != nullptr) {
        EXPECT_TRUE(picture->SetComment(comment));
    }
    return picture;
}

// Starts from the IVP reset and changes only the horizontal angles. BuildIvpText gives the text
// that goes into a comment.
std::string RecordText(double right, double left) {
    PanoramaView view;
    ResetPanoramaViewForIvp(view);
    view.dAngleRight = right;
    view.dAngleLeft = left;
    std::string text;
    EXPECT_TRUE(BuildIvpText(view, text));
    return text;
}

TEST(PicturePanorama, TakesTheRecordOrA2To1PictureAsTheWholeSphere) {
    const std::string partial = RecordText(0.5, 2.5);
    // The record header followed by a value that is not a number.
    const std::string broken = std::string(kIvpMagic) + "                nan\n";
    struct Case { int width, height; const char* comment; PictureRecord how; };
    // Shapes near 2:1 count as a sphere: 513/256 ≈ 2.004 passes, but 600/256 ≈ 2.34 and 3536/800 ≈
    // 4.42 do not. A readable record wins over the shape, and an unreadable one gives no panorama
    // at all.
    const Case cases[] = {
        {512, 256, nullptr, PictureRecord::kAssumedSphere},
        {5376, 2688, nullptr, PictureRecord::kAssumedSphere},
        {513, 256, nullptr, PictureRecord::kAssumedSphere},  // a stitcher's rounding
        {2, 1, nullptr, PictureRecord::kAssumedSphere},
        {512, 256, "made with a phone", PictureRecord::kAssumedSphere},  // a comment that is no record
        {600, 256, nullptr, PictureRecord::kMissing},
        {256, 256, nullptr, PictureRecord::kMissing},
        {256, 512, nullptr, PictureRecord::kMissing},
        {3536, 800, nullptr, PictureRecord::kMissing},
        {512, 256, partial.c_str(), PictureRecord::kCarried},  // a record always wins over the shape
        {600, 200, partial.c_str(), PictureRecord::kCarried},
        {512, 256, broken.c_str(), PictureRecord::kUnreadable},  // a damaged record is not guessed over
    };
    for (const Case& c : cases) {
        Ref<Bitmap24> picture = NewPicture(c.width, c.height, c.comment);
        // Preset to kCarried, so a call that never sets how fails every case expecting something
        // else.
        PictureRecord how = PictureRecord::kCarried;
        Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanoramaForPicture(picture.get(), how));
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                                 (c.comment ? std::string(c.comment).substr(0, 24) : "");
        EXPECT_EQ(how, c.how) << what;
        // Only a carried or assumed record yields a panorama.
        const bool shown = c.how == PictureRecord::kCarried || c.how == PictureRecord::kAssumedSphere;
        ASSERT_EQ(static_cast<bool>(panorama), shown) << what;
        if (!shown) continue;
        EXPECT_EQ(panorama->GetPicture(), picture.get()) << what;
        const PanoramaView& v = panorama->GetView();
        if (c.how == PictureRecord::kCarried) {
            EXPECT_EQ(v.dAngleRight, 0.5) << what;
            EXPECT_EQ(v.dAngleLeft, 2.5) << what;
        } else {
            // An assumed sphere spans the full circle, with its middle at azimuth 0 and its poles
            // at ±pi/2.
            EXPECT_TRUE(IsFullSphere(v)) << what;
            EXPECT_EQ(MiddleAzimuth(v), 0) << what;
            EXPECT_EQ(v.dAngleAbove, kPi / 2) << what;
            EXPECT_EQ(v.dAngleBelow, -kPi / 2) << what;
        }
    }
    PictureRecord how = PictureRecord::kCarried;
    EXPECT_EQ(CreatePanoramaForPicture(nullptr, how), nullptr);
    // A null picture gives nullptr and reports kMissing.
    EXPECT_EQ(how, PictureRecord::kMissing);
}

// The colour a view shows in its middle.
std::uint32_t MiddleColour(Panorama* panorama, double azimuth) {
    // A 64x64 view at zoom 4 turned to the azimuth. The pixel at row 32, column 32 is its middle.
    Ref<ViewRenderer> view = Ref<ViewRenderer>::Adopt(CreateViewRenderer(64, 64));
    EXPECT_TRUE(view && view->AttachPanorama(panorama));
    view->SetZoom(4);
    view->SetAzimuth(azimuth);
    view->SetElevation(0);
    EXPECT_TRUE(view->Draw(0));
    const std::uint8_t* p = view->GetTarget()->GetRows()[32] + 32 * 3;
    // Packs bytes 0, 1, 2 from low to high, as the marks were written.
    return p[0] | p[1] << 8 | p[2] << 16;
}

TEST(PicturePanorama, ThePlainSphereLooksForwardThroughItsCentreColumnAndLeftGrowsTheAzimuth) {
    // Marks a camera puts into its picture: red in the centre column (forward), green a quarter in
    // from the left edge (90° to the left), blue a quarter in from the right edge.
    const int width = 1024, height = 512;
    Ref<Bitmap24> picture = NewPicture(width, height, nullptr);
    struct Mark { int column; std::uint32_t colour; double azimuth; };
    // Bands 24 columns wide. Column 256 of 1024 is expected at azimuth pi/2, 90° to the left.
    // Column 768 is expected at 3pi/2, 90° to the right. So the azimuth grows toward the left.
    const Mark marks[] = {{width / 2, 0xFF0000, 0}, {width / 4, 0x00FF00, kPi / 2}, {3 * width / 4, 0x0000FF, 3 * kPi / 2}};
    for (int y = 0; y < height; ++y)
        for (const Mark& m : marks)
            for (int x = m.column - 12; x < m.column + 12; ++x) {
                std::uint8_t* p = picture->GetRows()[y] + x * 3;
                // The colour's low byte goes to byte 0, so 0xFF0000 puts 0xFF in byte 2.
                p[0] = m.colour & 0xFF, p[1] = (m.colour >> 8) & 0xFF, p[2] = m.colour >> 16;
            }
    PictureRecord how;
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanoramaForPicture(picture.get(), how));
    ASSERT_TRUE(panorama);
    for (const Mark& m : marks) EXPECT_EQ(MiddleColour(panorama.get(), m.azimuth), m.colour) << m.azimuth;
}

}  // namespace
