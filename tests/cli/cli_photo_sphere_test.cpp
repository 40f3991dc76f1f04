// Panorama JPEGs that other 360° viewers recognise: the photo-sphere (GPano) metadata beside the
// record, read back with Exiv2 itself; the comment with the record untouched by it; and `ombrina
// info` on files whose metadata is damaged or hostile.
#include "cli_support.h"
#include "files/jpeg_writer.h"
#include "photo_sphere_xmp.h"
#include "picture/bitmap.h"
#include "record/ivp_text.h"
#include "record/panorama.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // Exiv2 0.27 hands out std::auto_ptr
#include <exiv2/exiv2.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace cli_test;

// π to double precision, for turning the record's radian angles into the degrees and pixel counts
// that the metadata uses.
constexpr double kPi = 3.141592653589793;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The GPano values of a file as Exiv2 reads them, by property name.
std::map<std::string, std::string> GPanoOf(const std::string& path) {
    // Each GPano property appears once as a key and holds Exiv2's string form of its value;
    // readMetadata must run before xmpData holds anything.
    std::map<std::string, std::string> values;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path, false);
    image->readMetadata();
    for (const Exiv2::Xmpdatum& datum : image->xmpData())
        if (datum.groupName() == "GPano") values[datum.tagName()] = datum.toString();
    return values;
}

int Int(const std::map<std::string, std::string>& values, const char* name) {
    const auto it = values.find(name);
    // A missing property is recorded as a non-fatal failure and given -1, so the test goes on and
    // reports every other value; a value that is not a number comes back from atoi as 0.
    if (it == values.end()) {
        ADD_FAILURE() << name << " missing";
        return -1;
    }
    return std::atoi(it->second.c_str());
}

// The panorama a converted file carries: its picture and record, read by the engine.
Ref<Panorama> PanoramaIn(const std::string& path) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    picture->SetFileName(path.c_str());
    // Load returns 0 on success; the panorama is then built from the loaded picture, and callers
    // assert that the Ref they get is set.
    EXPECT_EQ(picture->Load(), 0) << path;
    return Ref<Panorama>::Adopt(CreatePanoramaFromIvp(picture.get()));
}

// The JPEG's segments before the scan, with every XMP segment left out.
std::string WithoutXmpSegments(const std::string& jpeg) {
    // The APP1 identifier of an XMP packet is the namespace string with its terminating NUL, 29
    // bytes; the explicit length keeps that NUL, which a plain literal would drop.
    static const std::string kXmpName("http://ns.adobe.com/xap/1.0/\0", 29);
    // The two bytes of the start-of-image marker are kept; the segments start after them.
    std::string kept = jpeg.substr(0, 2);
    std::size_t at = 2;
    // Each segment is a two-byte marker followed by a big-endian length that counts itself but not
    // the marker; the walk stops at start-of-scan (0xDA), after which the entropy-coded data has
    // no lengths.
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at + 1]) != 0xDA) {
        const std::size_t length =
            (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        const std::string segment = jpeg.substr(at, 2 + length);
        // Only APP1 segments (0xE1) whose payload begins with the XMP identifier are dropped;
        // other APP1 segments and the comment stay.
        const bool xmp = static_cast<unsigned char>(jpeg[at + 1]) == 0xE1 && segment.compare(4, 29, kXmpName) == 0;
        if (!xmp) kept += segment;
        at += 2 + length;
    }
    // From the scan on, everything is copied unchanged.
    return kept + jpeg.substr(at);
}

TEST(PhotoSphereCli, ConvertedSamplesSitWhereTheirAnglesPutThem) {
    TempDir dir;
    struct Case {
        const char* photo;
        const char* lens;
    };
    const Case cases[] = {
        {"全方位ミラーレンズ.jpg", "round-360"},
        {"魚眼レンズ180度.jpg", "fisheye-180"},
        {"魚眼レンズ190度.jpg", "fisheye-190-equisolid"},
    };
    for (const Case& c : cases) {
        const std::string out = dir / (std::string(c.lens) + ".jpg");
        const Result r = RunOmbrina("convert " + Sample(c.photo) + " --lens " + c.lens + " --max-size 600 -o " + out);
        ASSERT_EQ(r.status, 0) << r.output;
        Ref<Panorama> panorama = PanoramaIn(out);
        ASSERT_TRUE(panorama) << c.lens << ": the record in the comment must survive";
        const PanoramaView& view = panorama->GetView();
        const int w = panorama->GetPicture()->Width(), h = panorama->GetPicture()->Height();
        const auto gpano = GPanoOf(out);
        EXPECT_EQ(gpano.at("ProjectionType"), "equirectangular") << c.lens;
        EXPECT_EQ(gpano.at("UsePanoramaViewer"), "True") << c.lens;
        EXPECT_EQ(Int(gpano, "CroppedAreaImageWidthPixels"), w) << c.lens;
        EXPECT_EQ(Int(gpano, "CroppedAreaImageHeightPixels"), h) << c.lens;
        // Full* is the size of the whole sphere at the picture's scale and CroppedArea* is the
        // picture's place in it; Int fails softly if any of them is absent.
        const int fw = Int(gpano, "FullPanoWidthPixels"), fh = Int(gpano, "FullPanoHeightPixels");
        const int left = Int(gpano, "CroppedAreaLeftPixels"), top = Int(gpano, "CroppedAreaTopPixels");
        // Whatever the lens: the picture's top edge lies as far below the top of the sphere as the
        // record's upper elevation lies below the zenith, and 360° and 180° at the picture's scales.
        double span = view.dAngleLeft - view.dAngleRight;
        // A span that crosses the seam comes out negative, and a full circle with equal left and
        // right angles comes out 0; both get 2π added. For example, left −170° and right 170° give
        // −340° + 360° = 20°.
        if (!(span > 0)) span += 2 * kPi;
        // The full width is the picture's width scaled from its span up to 360°: 200 columns over
        // 90° give 800.
        EXPECT_NEAR(fw, w * 2 * kPi / span, 0.5) << c.lens;
        // The full height is likewise the picture's height scaled from its elevation range up to
        // 180°.
        EXPECT_NEAR(fh, h * kPi / (view.dAngleAbove - view.dAngleBelow), 0.5) << c.lens;
        // The rows above the picture: a top edge at +30° lies 60° below the zenith, which is a
        // third of the full height.
        EXPECT_NEAR(top, (kPi / 2 - view.dAngleAbove) / kPi * fh, 0.5) << c.lens;
        if (std::string(c.lens) == "round-360") {
            // A full circle of +30° … −45°: the whole width, 75° of 180° in height, 60° down.
            EXPECT_EQ(fw, w);
            EXPECT_EQ(left, 0);
            // 75° = 30° − (−45°), so the 180° of the sphere take 180/75 of the picture's height.
            EXPECT_NEAR(fh, h * 180.0 / 75, 0.5);
            EXPECT_NEAR(top, fh / 3.0, 0.5);
            EXPECT_EQ(Int(gpano, "InitialViewHeadingDegrees"), 180);  // our first view: the seam
        } else {
            // A fisheye looking north (azimuth 0): its axis on the full picture's centre line.
            EXPECT_EQ(fh, h) << c.lens;
            EXPECT_EQ(top, 0) << c.lens;
            // dAngleLeft is the azimuth at the left edge, so north lies that share of the span in
            // from the left; a 190° span with 95° on the left puts it at half the width.
            const double axisColumn = view.dAngleLeft / span * w;
            // The cropped left plus that column must land on the full panorama's middle column,
            // within a pixel of rounding.
            EXPECT_NEAR(left + axisColumn, fw / 2.0, 1.0) << c.lens;
            EXPECT_EQ(Int(gpano, "InitialViewHeadingDegrees"), 0) << c.lens;
        }
        if (std::string(c.lens) == "fisheye-180") {
            // 180° of azimuth is half of 360°, so the full width is exactly twice the picture's.
            EXPECT_EQ(fw, 2 * w);
        }
        EXPECT_EQ(gpano.count("InitialViewPitchDegrees"), 0u) << c.lens << ": no view of its own was stored";

        const Result info = RunOmbrina("info " + out);
        EXPECT_EQ(info.status, 0) << info.output;
        EXPECT_NE(info.output.find("FullPanoWidthPixels"), std::string::npos) << info.output;
        // info must list the GPano properties as well, with the full width's value somewhere in
        // its output.
        EXPECT_NE(info.output.find(std::to_string(fw)), std::string::npos) << info.output;
    }
}

TEST(PhotoSphereCli, TheMetadataLeavesTheCommentAndPixelsAsTheyWere) {
    TempDir dir;
    PanoramaView view;
    view.dAngleAbove = 30 * kPi / 180;
    // Only the elevations are set; every other field keeps PanoramaView's default and goes into
    // the record as it is.
    view.dAngleBelow = -kPi / 2;
    std::string record;
    ASSERT_TRUE(BuildIvpText(view, record));
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(picture->Create(96, 32));
    ASSERT_TRUE(picture->SetComment(record.c_str()));
    // SetQuality returns nonzero on success, unlike Save, which returns 0.
    ASSERT_NE(picture->SetQuality(85), 0);
    const std::string plain = dir / "plain.jpg", sphere = dir / "sphere.jpg";
    picture->SetFileName(plain.c_str());
    // The plain file is the reference: the same picture and comment saved without photo-sphere
    // metadata.
    ASSERT_EQ(picture->Save(), 0);
    std::string note;
    // The same quality, 85, is used, so that removing the XMP must give the plain file back; an
    // empty note means the writer had nothing to report.
    ASSERT_EQ(SavePanoramaJpeg(*picture, view, sphere, 85, note), 0);
    EXPECT_TRUE(note.empty()) << note;

    const std::string withXmp = FileBytes(sphere);
    ASSERT_NE(withXmp, FileBytes(plain));
    // Take the XMP away and the file is the plain one byte for byte: the comment keeps its bytes
    // (no terminator added) and its place right after the start.
    EXPECT_EQ(WithoutXmpSegments(withXmp), FileBytes(plain));
    Ref<Panorama> back = PanoramaIn(sphere);
    ASSERT_TRUE(back);
    // The comment must come back as the exact record text.
    EXPECT_EQ(std::string(back->GetPicture()->GetComment()), record);
    const auto gpano = GPanoOf(sphere);
    EXPECT_EQ(Int(gpano, "FullPanoHeightPixels"), 48);  // 120° in 32 rows
    EXPECT_EQ(Int(gpano, "CroppedAreaTopPixels"), 16);  // +30° is 60° below the zenith
}

TEST(PhotoSphereCli, ALargePanoramaWrittenOnSeveralThreadsIsOneFileWithItsRecordAndMetadata) {
    TempDir dir;
    PanoramaView view;
    std::string record;
    ASSERT_TRUE(BuildIvpText(view, record));
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    // The picture is large enough that the writer splits it, which the check on restart markers
    // below confirms.
    ASSERT_TRUE(picture->Create(2048, 1024));
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 2048; ++x) {
            // Rows are Stride bytes apart, which may be more than 3 × width, so each address is
            // built from the stride and not from the width.
            std::uint8_t* p = picture->GetBits() + static_cast<std::size_t>(y) * picture->Stride() + x * 3;
            // The XOR and the two ramps make every region of the picture different, so a part that
            // was misplaced or written twice would change the bytes.
            p[0] = static_cast<std::uint8_t>(x ^ y);
            p[1] = static_cast<std::uint8_t>(x / 8);
            p[2] = static_cast<std::uint8_t>(y / 4);
        }
    ASSERT_TRUE(picture->SetComment(record.c_str()));
    std::string one;
    // 1 comes first, so `one` holds the single-thread file before the files from 2 and 3 threads
    // are compared with it.
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(threads);
        const std::string path = dir / ("sphere" + std::to_string(threads) + ".jpg");
        std::string note;
        ASSERT_EQ(SavePanoramaJpeg(*picture, view, path, 90, note, threads), 0);
        const std::string bytes = FileBytes(path);
        // 0xFF 0xDD is the JPEG marker that defines a restart interval; the test takes its
        // presence as the sign that the picture was written in parts.
        ASSERT_NE(bytes.find("\xFF\xDD"), std::string::npos) << "a picture this large is written in parts";
        if (threads == 1) one = bytes;
        EXPECT_TRUE(bytes == one) << "the same file from any number of threads";
        Ref<Panorama> back = PanoramaIn(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back->GetPicture()->GetComment()), record);
        const auto gpano = GPanoOf(path);
        // Exactly one ProjectionType: the parts make up one file with one metadata packet.
        EXPECT_EQ(gpano.count("ProjectionType"), 1u);
        EXPECT_EQ(Int(gpano, "CroppedAreaImageWidthPixels"), 2048);
    }
}

TEST(PhotoSphereCli, InfoReportsDamagedOrHostileMetadataAndCarriesOn) {
    TempDir dir;
    PanoramaView view;
    std::string record;
    ASSERT_TRUE(BuildIvpText(view, record));
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(picture->Create(64, 32));

    std::string nested;
    while (nested.size() + 40 < kMaxJpegXmpLength / 2) nested += "<rdf:Description><GPano:X>";
    const std::string wrapper =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
    std::string wide = wrapper + "<rdf:Description xmlns:GPano='http://ns.google.com/photos/1.0/panorama/' "
                                 "GPano:ProjectionType='";
    // The padding leaves the finished packet 175 bytes short of kMaxJpegXmpLength once the 25
    // bytes of closing text are added.
    wide += std::string(kMaxJpegXmpLength - wide.size() - 200, 'e') + "'/></rdf:RDF></x:xmpmeta>";
    // Each entity repeats the one before it ten times: a is 10 letters, b is 100, and so on up to
    // h, which stands for 10^8 letters; a reader that expands entities would have to build that
    // whole value.
    const std::string entities =
        "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
        "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
        "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'><!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>"
        "<!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'><!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'>]>" +
        wrapper + "<rdf:Description xmlns:GPano='http://ns.google.com/photos/1.0/panorama/' "
                  "GPano:ProjectionType='&h;'/></rdf:RDF></x:xmpmeta>";
    struct Case {
        const char* what;
        std::string packet;
        bool readable;
    };
    // readable says whether info must show the GPano property or only the notice that the metadata
    // is not shown.
    const Case cases[] = {
        {"not XML at all", "this is no XMP \x01\x02\xff", false},
        {"XML cut off", wrapper + "<rdf:Description", false},
        {"nesting as deep as a segment allows", wrapper + nested, false},
        {"a value as long as a segment allows", wide, true},
        {"entities that expand a billion times", entities, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "hostile.jpg";
        // The hostile packet goes into the file next to a valid record in the comment.
        ASSERT_EQ(WriteJpegFile(path.c_str(), picture->GetHandle(), record.c_str(), 80, c.packet), 0) << c.what;
        const Result info = RunOmbrina("info " + path);
        EXPECT_EQ(info.status, 0) << c.what << "\n" << info.output;  // the record itself is fine
        // dAngleAbove in the output shows that the record was still read and printed despite the
        // metadata.
        EXPECT_NE(info.output.find("dAngleAbove"), std::string::npos) << c.what << "\n" << info.output;
        if (c.readable) {
            EXPECT_NE(info.output.find("ProjectionType"), std::string::npos) << c.what << "\n" << info.output;
            EXPECT_LT(info.output.size(), 4000u) << c.what << ": a long value is cut, not dumped";
        } else {
            EXPECT_NE(info.output.find("photo-sphere metadata: not shown"), std::string::npos)
                << c.what << "\n" << info.output;
        }
    }
}

}  // namespace

#pragma GCC diagnostic pop
