#include "photo_conversion.h"

#include "credit_mark.h"
#include "filter_step.h"
#include "filter_view.h"
#include "photo_rotation.h"

#include "shipped_lenses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The shipped lens information files, written into a folder of the test's own.
struct ShippedFolder {
    fs::path dir;
    ShippedFolder() {
        char pattern[] = "/tmp/ombrina-photo-XXXXXX";
        dir = mkdtemp(pattern);
        for (const ShippedLens& lens : kShippedLenses) {
            const std::string ivl = (dir / lens.file).string();
            EXPECT_TRUE(WriteLensInformationFile(lens, ivl));
            EXPECT_TRUE(WriteLensDefaultsFile(lens, ivl.substr(0, ivl.size() - 4) + ".ini"));
        }
    }
    ~ShippedFolder() { fs::remove_all(dir); }
    LensInfo Lens(const char* file) const {
        LensInfo info;
        std::string error;
        EXPECT_TRUE(ReadLensInfo((dir / file).string(), info, error)) << error;
        return info;
    }
};

Ref<Bitmap24> Photo(int w, int h) {
    auto p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(p->Create(w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) p->GetRows()[y][x] = static_cast<std::uint8_t>((x / 3 + 2 * y) & 0xFF);
    p->SetFileName("/photos/test.jpg");
    return p;
}

bool TakeIn(const ShippedFolder& f, const char* file, int w, int h, corvato::SizeLimits limits,
            corvato::LensPhotoState& state, LensPlacement* placement = nullptr) {
    const LensInfo lens = f.Lens(file);
    auto photo = Photo(w, h);
    const LensKind kind = lens.viewType == 3 ? LensKind::Round : LensKind::Fisheye;
    const LensPlacement p = placement ? *placement : corvato::DialogPlacement(LoadLensDefaults(lens.path), w, h, kind);
    std::string error;
    const bool ok = corvato::TakePhotoIn(photo.get(), lens, p, limits, state, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

TEST(PhotoConversion, PanoramaSizesFollowTheLensKindAndTheLimits) {
    ShippedFolder f;
    corvato::LensPhotoState s;
    // Round lens: the width is cut to the second limit, the height scaled by the same ratio.
    ASSERT_TRUE(TakeIn(f, "round-360.ivl", 1200, 900, {6000, 6000}, s));
    const PanoramaSize natural{s.panorama->GetPicture()->Width(), s.panorama->GetPicture()->Height()};
    ASSERT_TRUE(TakeIn(f, "round-360.ivl", 1200, 900, {6000, 1000}, s));
    EXPECT_EQ(s.panorama->GetPicture()->Width(), 1000);
    EXPECT_EQ(s.panorama->GetPicture()->Height(), 1000 * natural.height / natural.width);
    // Fisheye: square, the smaller natural side cut to the first limit.
    ASSERT_TRUE(TakeIn(f, "fisheye-180.ivl", 800, 600, {300, 6000}, s));
    EXPECT_EQ(s.panorama->GetPicture()->Width(), 300);
    EXPECT_EQ(s.panorama->GetPicture()->Height(), 300);
    // Already a panorama: the photo's proportions, its longer side cut to the first limit.
    ASSERT_TRUE(TakeIn(f, "fisheye-panorama.ivl", 1000, 500, {400, 6000}, s));
    EXPECT_EQ(s.panorama->GetPicture()->Width(), 400);
    EXPECT_EQ(s.panorama->GetPicture()->Height(), 200);
    EXPECT_FALSE(s.lens);
    // An ordinary photograph: a 1 × 1 panorama and no lens record.
    ASSERT_TRUE(TakeIn(f, "standard.ivl", 640, 480, {}, s));
    EXPECT_EQ(s.panorama->GetPicture()->Width(), 1);
    EXPECT_EQ(s.viewType, 0);
}

TEST(PhotoConversion, ConvertedPanoramaCarriesItsRecordAndTheFisheyeShading) {
    ShippedFolder f;
    corvato::LensPhotoState s;
    // 600 × 400 photo, circle of radius 250 at the centre: it runs 50 px past the top and the bottom.
    LensPlacement p{300, 200, 0, 250, 0};
    ASSERT_TRUE(TakeIn(f, "fisheye-190-equisolid.ivl", 600, 400, {}, s, &p));
    EXPECT_TRUE(s.circleExceedsPhoto);
    struct Case { int position; double left, right, above, below; };
    for (const Case& c : {Case{0, 0, 0, 0.2, 0.2}, Case{100, 0.2, 0.2, 0, 0}, Case{-100, 0.2, 0.2, 0, 0},
                          Case{30, 0, 0, 0.2, 0.2}}) {
        corvato::ConversionChoices choices;
        choices.rotationPosition = c.position;
        std::string error;
        ASSERT_TRUE(corvato::ConvertPhoto(s, choices, error)) << error;
        const PanoramaView& v = s.panorama->GetView();
        EXPECT_DOUBLE_EQ(v.dShadeRatioLeft, c.left) << c.position;
        EXPECT_DOUBLE_EQ(v.dShadeRatioRight, c.right) << c.position;
        EXPECT_DOUBLE_EQ(v.dShadeRatioAbove, c.above) << c.position;
        EXPECT_DOUBLE_EQ(v.dShadeRatioBelow, c.below) << c.position;
        EXPECT_NEAR(v.dRadiusAngle, 95 * kShippedPi / 180, 1e-12);
        EXPECT_EQ(v.dViewerZoomRatio, 0);
        // The record travels in the picture's comment.
        auto again = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(s.panorama->GetPicture()));
        ASSERT_TRUE(again);
        EXPECT_NEAR(again->GetView().dShadeRatioAbove, c.above, 1e-12);
        EXPECT_STREQ(s.panorama->GetPicture()->GetFileName(), "/photos/test.jpg");
    }
    // The lens record itself was not moved by the turns.
    EXPECT_EQ(s.lens->ptCenter.x, 300);
    EXPECT_EQ(s.lens->ptCenter.y, 200);
}

TEST(PhotoConversion, FilterAndRotationStartFromTheUnfilteredPhotographEachTime) {
    ShippedFolder f;
    corvato::LensPhotoState s;
    ASSERT_TRUE(TakeIn(f, "fisheye-180.ivl", 300, 200, {}, s));
    const std::vector<std::uint8_t> original(s.photo->GetBits(), s.photo->GetBits() + s.photo->Stride() * 200);
    corvato::ConversionChoices choices;
    choices.filterProfile = 16;
    choices.rotationPosition = 100;
    std::string error;
    ASSERT_TRUE(corvato::ConvertPhoto(s, choices, error)) << error;
    EXPECT_EQ(s.photo->Width(), 200);  // turned a quarter
    choices = {};
    ASSERT_TRUE(corvato::ConvertPhoto(s, choices, error)) << error;
    ASSERT_EQ(s.photo->Width(), 300);
    EXPECT_EQ(std::vector<std::uint8_t>(s.photo->GetBits(), s.photo->GetBits() + s.photo->Stride() * 200), original);
}

TEST(PhotoConversion, AbsurdCentresInTheDefaultsFileAreRefusedWithoutOverflow) {
    // Any number may stand in a defaults file; the placement saturates at the 32-bit range and every
    // later step (the overflow flag, the centre turned with the photograph, the shading, the
    // conversion) must work with such values without overflowing: a circle that cannot reach the
    // photograph is refused with a message, one whose radius is merely cut converts.
    ShippedFolder f;
    struct Case {
        const char* centreX;
        const char* centreY;
        const char* outer;
        bool exceeds;  // the fisheye circle does not lie wholly inside the photograph
        bool converts;
    };
    const Case cases[] = {
        {"1e12", "0.5", "0.97", true, false},    {"-1e12", "0.5", "0.97", true, false},
        {"0.5", "1e12", "0.97", true, false},    {"0.5", "-1e12", "0.97", true, false},
        {"1e12", "1e12", "0.97", true, false},   {"-1e12", "-1e12", "-1e12", false, false},
        {"0.5", "1e12", "-1e12", false, false},  {"0.5", "0.5", "1e12", true, true},
        {"0.5", "0.5", "-1e12", false, false},
    };
    for (const char* file : {"fisheye-180.ivl", "round-360.ivl"}) {
        const LensInfo lens = f.Lens(file);
        const bool round = lens.viewType == 3;
        for (const Case& c : cases) {
            const std::string what = std::string(file) + " centre " + c.centreX + "," + c.centreY + " outer " + c.outer;
            {
                std::ofstream ini(LensDefaultsPath(lens.path));
                ini << "[LensLock]\nLensCenterX=" << c.centreX << "\nLensCenterY=" << c.centreY
                    << "\nLensIRadius=0.2\nLensORadius=" << c.outer << "\n";
            }
            const int w = 320, h = 240;
            const LensPlacement p = corvato::DialogPlacement(LoadLensDefaults(lens.path), w, h,
                                                             round ? LensKind::Round : LensKind::Fisheye);
            corvato::LensPhotoState s;
            std::string error;
            auto photo = Photo(w, h);
            ASSERT_TRUE(corvato::TakePhotoIn(photo.get(), lens, p, {}, s, error)) << what << ": " << error;
            if (!round) {
                EXPECT_EQ(s.circleExceedsPhoto, c.exceeds) << what;
            }
            for (int position : round ? std::vector<int>{0} : std::vector<int>{0, 37, 100, -100}) {
                corvato::ConversionChoices choices;
                choices.rotationPosition = position;
                choices.filterProfile = 3;  // measured over the disc or ring around the absurd centre
                error.clear();
                EXPECT_EQ(corvato::ConvertPhoto(s, choices, error), c.converts) << what << " at " << position;
                EXPECT_EQ(error.empty(), c.converts) << what << " at " << position;
            }
        }
    }
}

std::vector<std::uint8_t> PixelsOf(const Bitmap24& p) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < p.Height(); ++y) bytes.insert(bytes.end(), p.GetRows()[y], p.GetRows()[y] + p.Width() * 3);
    return bytes;
}

// Converts `photo` taken in with `placement` at rotation `position`; the panorama, or null.
Ref<Panorama> Converted(const ShippedFolder& f, const char* file, const Ref<Bitmap24>& photo,
                        const LensPlacement& placement, int position, int filter = 0) {
    corvato::LensPhotoState s;
    std::string error;
    auto copy = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(photo->GetBits(), photo->Width(), photo->Height()));
    EXPECT_TRUE(corvato::TakePhotoIn(copy.get(), f.Lens(file), placement, {}, s, error)) << error;
    corvato::ConversionChoices choices;
    choices.rotationPosition = position;
    choices.filterProfile = filter;
    EXPECT_TRUE(corvato::ConvertPhoto(s, choices, error)) << error;
    return s.panorama;
}

TEST(PhotoConversion, TurningMovesTheLensCentreWithThePhotograph) {
    // Converting a turned photograph must equal converting the photograph turned beforehand with
    // the lens centre placed where the turn takes it: pixels and shading alike.
    ShippedFolder f;
    const int w = 300, h = 200;
    auto photo = Photo(w, h);
    struct Case {
        const char* what;
        LensPlacement placement;
        int position;
        int equalsPosition;  // what the position is taken as
    };
    const Case cases[] = {
        {"circle off the photo, quarter turn right", {120, 90, 0, 130, 0}, 100, 100},
        {"circle off the photo, quarter turn left", {120, 90, 0, 130, 0}, -100, -100},
        {"circle off the photo, free angle snaps to 0", {120, 90, 0, 130, 0}, 37, 0},
        {"circle inside, free angle", {140, 110, 0, 80, 0}, 37, 37},
        {"circle inside, quarter turn right", {140, 110, 0, 80, 0}, 100, 100},
    };
    for (const Case& c : cases) {
        Ref<Panorama> turned = Converted(f, "fisheye-190-equisolid.ivl", photo, c.placement, c.position);
        ASSERT_TRUE(turned) << c.what;
        Ref<Bitmap24> before;
        LensPlacement moved = c.placement;
        const double angle = RotationAngleForPosition(c.equalsPosition);
        const int x = c.placement.centerX, y = c.placement.centerY;
        if (c.equalsPosition == 0) {
            before = photo;
        } else {
            before = Ref<Bitmap24>::Adopt(RotatePhoto(*photo, angle));
            ASSERT_TRUE(before);
            if (c.equalsPosition == 100) {  // (x, y) → (y, W − 1 − x), rows counted from the bottom
                moved.centerX = y;
                moved.centerY = w - 1 - x;
            } else if (c.equalsPosition == -100) {  // (x, y) → (H − 1 − y, x)
                moved.centerX = h - 1 - y;
                moved.centerY = x;
            } else {
                const double dx = x - w / 2.0, dy = y - h / 2.0;
                moved.centerX = before->Width() / 2 + static_cast<int>(std::lround(std::cos(angle) * dx - std::sin(angle) * dy));
                moved.centerY = before->Height() / 2 + static_cast<int>(std::lround(std::cos(angle) * dy + std::sin(angle) * dx));
            }
        }
        Ref<Panorama> pre = Converted(f, "fisheye-190-equisolid.ivl", before, moved, 0);
        ASSERT_TRUE(pre) << c.what;
        ASSERT_EQ(turned->GetPicture()->Width(), pre->GetPicture()->Width()) << c.what;
        EXPECT_TRUE(PixelsOf(*turned->GetPicture()) == PixelsOf(*pre->GetPicture())) << c.what;
        // Each photo side's ratio goes where that side lies after the turn. The ratios measure the
        // left and bottom sides from pixel 0 but the right and top ones from the far edge, so a side
        // that changes kind may differ by one pixel of the radius.
        const PanoramaView &a = turned->GetView(), &b = pre->GetView();
        const double pixel = 1.0 / c.placement.radiusOuter + 1e-12;
        EXPECT_NEAR(a.dShadeRatioLeft, b.dShadeRatioLeft, pixel) << c.what;
        EXPECT_NEAR(a.dShadeRatioRight, b.dShadeRatioRight, pixel) << c.what;
        EXPECT_NEAR(a.dShadeRatioAbove, b.dShadeRatioAbove, pixel) << c.what;
        EXPECT_NEAR(a.dShadeRatioBelow, b.dShadeRatioBelow, pixel) << c.what;
    }
}

TEST(PhotoConversion, TheFilterIsMeasuredOverTheLensCircleNotTheWholePhotograph) {
    // Dark inside the lens circle, bright outside: measured over the whole photograph the shadows
    // would count for little. The photograph the conversion reads must be filtered exactly as the
    // measurement over the disc (fisheye) or the ring (round lens) says.
    ShippedFolder f;
    const int w = 320, h = 240;
    using Shape = corvato::FilterArea::Shape;
    struct Case {
        const char* file;
        LensPlacement placement;
        corvato::FilterArea area;
    };
    const Case cases[] = {
        {"fisheye-180.ivl", {160, 120, 0, 100, 0}, {Shape::kFisheyeDisc, 160, 120, 0, 100}},
        {"round-360.ivl", {160, 120, 30, 110, 1.0}, {Shape::kRoundLensRing, 160, 120, 30, 110}},
    };
    for (const Case& c : cases) {
        auto photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
        ASSERT_EQ(photo->Create(w, h), 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = std::hypot(x - 160, y - 120) < 105;
                for (int ch = 0; ch < 3; ++ch)
                    photo->GetRows()[y][x * 3 + ch] =
                        static_cast<std::uint8_t>(inside ? (x * 3 + y + ch * 17) % 90 : 235 + (x + y) % 20);
            }
        corvato::LensPhotoState s;
        std::string error;
        auto taken = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(photo->GetBits(), w, h));
        ASSERT_TRUE(corvato::TakePhotoIn(taken.get(), f.Lens(c.file), c.placement, {}, s, error)) << error;
        corvato::ConversionChoices choices;
        choices.filterProfile = 4;  // a tone curve that starts from the measured black and white points
        ASSERT_TRUE(corvato::ConvertPhoto(s, choices, error)) << error;

        auto overCircle = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(photo->GetBits(), w, h));
        auto overWhole = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(photo->GetBits(), w, h));
        ASSERT_TRUE(corvato::FilterWithProfile(*overCircle, 4, c.area));
        ASSERT_TRUE(corvato::FilterWithProfile(*overWhole, 4, corvato::FilterArea{}));
        ASSERT_FALSE(PixelsOf(*overCircle) == PixelsOf(*overWhole)) << c.file << ": the photograph does not tell them apart";
        EXPECT_TRUE(PixelsOf(*s.photo) == PixelsOf(*overCircle)) << c.file;
    }
}

TEST(PhotoConversion, TheFilterIsMeasuredOnTheViewPictureLikeTheDialogsPreview) {
    // The dialog measures the filter on its reduced view picture; the conversion must measure there
    // too, or the accepted panorama comes out lighter or darker than the preview it was chosen
    // from. The photograph is 1.5 times the view picture: the reduction never reads every third
    // column and row, and only there lie the photograph's whitest pixels, so that the two
    // measurements differ in the white point.
    ShippedFolder f;
    const int w = 1536, h = 1152;
    auto photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(photo->Create(w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch)
                photo->GetRows()[y][x * 3 + ch] = static_cast<std::uint8_t>(
                    x % 3 == 2 && y % 3 == 2 ? 255 : 30 + (x * 7 + y * 3 + ch * 11) % 170);
    using Shape = corvato::FilterArea::Shape;
    struct Case {
        const char* file;
        LensPlacement placement;
        corvato::FilterArea wholeSizeArea;
    };
    const Case cases[] = {
        {"fisheye-180.ivl", {768, 576, 0, 520, 0}, {Shape::kFisheyeDisc, 768, 576, 0, 520}},
        {"round-360.ivl", {768, 576, 150, 540, 1.0}, {Shape::kRoundLensRing, 768, 576, 150, 540}},
    };
    const int profile = 4;  // a tone curve that starts from the measured black and white points
    for (const Case& c : cases) {
        corvato::LensPhotoState s;
        std::string error;
        auto taken = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(photo->GetBits(), w, h));
        ASSERT_TRUE(corvato::TakePhotoIn(taken.get(), f.Lens(c.file), c.placement, {}, s, error)) << error;

        const Ref<Bitmap24> view = corvato::MakeViewPicture(*photo);
        ASSERT_TRUE(view);
        ASSERT_EQ(view->Width(), 1024);
        FilterParams onView = corvato::MeasureOnViewPicture(*view, s);
        const FilterParams onPhoto = corvato::MeasureFilterArea(*photo, c.wholeSizeArea);
        ASSERT_NE(onView.whiteMargin, onPhoto.whiteMargin) << c.file << ": the photograph does not tell them apart";

        corvato::ConversionChoices choices;
        choices.filterProfile = profile;
        ASSERT_TRUE(corvato::ConvertPhoto(s, choices, error)) << error;

        auto filtered = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(photo->GetBits(), w, h));
        ASSERT_TRUE(corvato::ApplyFilterProfile(*filtered, profile, onView));
        const Ref<Panorama> expected = Converted(f, c.file, filtered, c.placement, 0);
        ASSERT_TRUE(expected) << c.file;
        ASSERT_EQ(s.panorama->GetPicture()->Width(), expected->GetPicture()->Width()) << c.file;
        ASSERT_EQ(s.panorama->GetPicture()->Height(), expected->GetPicture()->Height()) << c.file;
        EXPECT_TRUE(PixelsOf(*s.panorama->GetPicture()) == PixelsOf(*expected->GetPicture())) << c.file;
    }
}

TEST(PhotoConversion, TheCreditMarkIsStampedOnTheResultOnce) {
    // A small mark with a soft edge, so that where and how it lands shows in the pixels.
    auto mark = Ref<Bitmap32>::Adopt(CreateBitmap32());
    ASSERT_EQ(mark->Create(60, 24), 1);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x) {
            std::uint8_t* px = mark->GetRows()[y] + x * 4;
            px[0] = 250;
            px[1] = static_cast<std::uint8_t>(x * 4);
            px[2] = static_cast<std::uint8_t>(y * 10);
            px[3] = static_cast<std::uint8_t>(x < 5 ? 0 : 255 - y * 5);
        }
    ShippedFolder f;
    struct Case {
        const char* file;
        bool ordinary;  // the photograph itself is the result
    };
    const Case cases[] = {
        {"fisheye-180.ivl", false}, {"round-360.ivl", false}, {"fisheye-panorama.ivl", false}, {"standard.ivl", true}};
    for (const Case& c : cases) {
        corvato::LensPhotoState plain, stamped;
        ASSERT_TRUE(TakeIn(f, c.file, 320, 240, {}, plain));
        ASSERT_TRUE(TakeIn(f, c.file, 320, 240, {}, stamped));
        corvato::ConversionChoices choices;
        choices.filterProfile = 9;
        std::string error;
        ASSERT_TRUE(corvato::ConvertPhoto(plain, choices, error)) << error;
        Bitmap24& expected = c.ordinary ? *plain.photo : *plain.panorama->GetPicture();
        const std::vector<std::uint8_t> unstamped = PixelsOf(expected);
        corvato::StampCreditMark(expected, *mark);
        ASSERT_FALSE(PixelsOf(expected) == unstamped) << c.file << ": the mark does not show";

        choices.creditMark = mark.get();
        for (int run = 0; run < 2; ++run) {  // converting again stamps a fresh result, not the old one twice
            ASSERT_TRUE(corvato::ConvertPhoto(stamped, choices, error)) << error;
            const Bitmap24& got = c.ordinary ? *stamped.photo : *stamped.panorama->GetPicture();
            EXPECT_TRUE(PixelsOf(got) == PixelsOf(expected)) << c.file << " run " << run;
            if (!c.ordinary) {
                EXPECT_STREQ(got.GetComment(), plain.panorama->GetPicture()->GetComment()) << c.file;
            }
        }
    }
}

TEST(PhotoConversion, RefusedRequests) {
    ShippedFolder f;
    corvato::LensPhotoState s;
    ASSERT_TRUE(TakeIn(f, "round-360.ivl", 400, 300, {}, s));
    corvato::ConversionChoices choices;
    choices.rotationPosition = 50;  // a round lens's photograph is not turned
    std::string error;
    EXPECT_FALSE(corvato::ConvertPhoto(s, choices, error));
    EXPECT_FALSE(error.empty());

    // An inner radius not below the outer one: taking in succeeds, the conversion refuses cleanly.
    LensPlacement bad{200, 150, 140, 100, 1.0};
    ASSERT_TRUE(TakeIn(f, "round-360.ivl", 400, 300, {}, s, &bad));
    EXPECT_FALSE(corvato::ConvertPhoto(s, corvato::ConversionChoices{}, error));

    corvato::LensPhotoState empty;
    EXPECT_FALSE(corvato::ConvertPhoto(empty, corvato::ConversionChoices{}, error));
    LensInfo missing;
    missing.path = (f.dir / "absent.ivl").string();
    auto photo = Photo(10, 10);
    EXPECT_FALSE(corvato::TakePhotoIn(photo.get(), missing, LensPlacement{}, {}, empty, error));
    EXPECT_FALSE(corvato::TakePhotoIn(nullptr, f.Lens("round-360.ivl"), LensPlacement{}, {}, empty, error));
}

// A photograph taken as it is still needs its lens kind: without one the panorama's record would
// hold no angles at all, and every viewer would refuse what the conversion reported as made.
// The file is a fuzzer's find: a fisheye profile with bDontConvert and no nViewType.
TEST(PhotoConversion, AnUnconvertedPhotographNeedsAKnownLensKind) {
    std::ifstream in(std::string(OMBRINA_TEST_DATA_DIR) + "/unconverted_fisheye_without_kind.ivl", std::ios::binary);
    const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string root = "<FisheyeLensProfile>";
    ASSERT_NE(found.find(root), std::string::npos);
    ShippedFolder f;
    for (const char* viewType : {"", "<nViewType>7</nViewType>", "<nViewType>-1</nViewType>"}) {
        std::string text = found;
        text.insert(text.find(root) + root.size(), viewType);
        const fs::path path = f.dir / "unconverted.ivl";
        std::ofstream(path, std::ios::binary) << text;
        LensInfo lens;
        std::string error;
        ASSERT_TRUE(ReadLensInfo(path.string(), lens, error)) << error;
        auto photo = Photo(64, 48);
        corvato::LensPhotoState state;
        EXPECT_FALSE(corvato::TakePhotoIn(photo.get(), lens, LensPlacement{}, {}, state, error)) << viewType;
        EXPECT_NE(error.find("nViewType"), std::string::npos) << error;
    }
}

// The unfiltered photograph is not copied until the photograph is first changed; whatever changes
// it first (a filter, a turn, the credit mark on an ordinary photograph), the unfiltered pixels stay
// as decoded and a later plain conversion starts from them again.
TEST(PhotoConversion, TheFirstChangeToThePhotographLeavesTheUnfilteredPixelsAlone) {
    auto mark = Ref<Bitmap32>::Adopt(CreateBitmap32());
    ASSERT_EQ(mark->Create(40, 16), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) std::memset(mark->GetRows()[y] + x * 4, 200, 4);
    struct Case {
        const char* file;
        int filter;
        int rotation;
        bool stamp;
    };
    const Case cases[] = {{"standard.ivl", 0, 0, true},      {"fisheye-180.ivl", 5, 0, false},
                          {"fisheye-180.ivl", 0, 100, false}, {"standard.ivl", 0, -100, false},
                          {"round-360.ivl", 7, 0, false},     {"fisheye-180.ivl", 0, 0, true}};
    ShippedFolder f;
    for (const Case& c : cases) {
        corvato::LensPhotoState s;
        ASSERT_TRUE(TakeIn(f, c.file, 240, 160, {}, s));
        const std::vector<std::uint8_t> decoded = PixelsOf(*s.photo);
        std::string error;
        corvato::ConversionChoices plain;
        ASSERT_TRUE(corvato::ConvertPhoto(s, plain, error)) << error;
        corvato::ConversionChoices changed;
        changed.filterProfile = c.filter;
        changed.rotationPosition = c.rotation;
        changed.creditMark = c.stamp ? mark.get() : nullptr;
        ASSERT_TRUE(corvato::ConvertPhoto(s, changed, error)) << error;
        EXPECT_TRUE(PixelsOf(*s.unfiltered) == decoded) << c.file << " filter " << c.filter << " turn " << c.rotation;
        ASSERT_TRUE(corvato::ConvertPhoto(s, plain, error)) << error;
        EXPECT_TRUE(PixelsOf(*s.photo) == decoded) << c.file << " filter " << c.filter << " turn " << c.rotation;
    }
}

}  // namespace
