// The command-line tool as a user runs it: on the shipped samples, with overrides, and with bad input.
#include "cli_support.h"
#include "lens/lens_conversion.h"
#include "picture/bitmap.h"
#include "record/panorama.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace cli_test;

Ref<Bitmap24> Load(const std::string& path) { return Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(path.c_str())); }

double MeanAbsoluteDifference(const Bitmap24& a, const Bitmap24& b) {
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width() * 3; ++x) sum += std::abs(a.GetRows()[y][x] - b.GetRows()[y][x]);
    return sum / (a.Width() * 3.0 * a.Height());
}

TEST(OmbrinaCli, ConvertsEachSampleWithItsLensAndTheRecordTravelsInTheJpeg) {
    TempDir dir;
    struct Case { const char* photo; const char* lens; int width; int height; };
    for (const Case& c : {Case{"全方位ミラーレンズ.jpg", "全方位", 3536, 800}, Case{"魚眼レンズ180度.jpg", "広角", 1800, 1800},
                          Case{"変換済みパノラマ.jpg", "魚眼パノラマ", 4096, 2048}}) {
        const std::string out = dir / "pano.jpg";
        const Result r = RunOmbrina("convert " + Sample(c.photo) + " --lens " + c.lens + " -o " + out);
        ASSERT_EQ(r.status, 0) << r.output;
        auto picture = Load(out);
        ASSERT_TRUE(picture) << c.photo;
        EXPECT_EQ(picture->Width(), c.width) << c.photo;
        EXPECT_EQ(picture->Height(), c.height) << c.photo;
        auto panorama = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(picture.get()));
        ASSERT_TRUE(panorama) << "no record in " << c.photo;
        const Result info = RunOmbrina("info " + out);
        EXPECT_EQ(info.status, 0);
        EXPECT_NE(info.output.find("dAngleAbove"), std::string::npos);
    }
}

TEST(OmbrinaCli, OnePhotographOnSeveralThreadsGivesTheFileOfOneThread) {
    // Each sample is large enough for every shared step: its decoding with warmed memory, the copy
    // kept unfiltered, the conversion and the JPEG written in parts.
    TempDir dir;
    // A filter makes the conversion start again from the unfiltered copy.
    struct Case { const char* photo; const char* options; };
    for (const Case& c : {Case{"全方位ミラーレンズ.jpg", "--lens 全方位"}, Case{"魚眼レンズ180度.jpg", "--lens 広角"},
                          Case{"魚眼レンズ180度.jpg", "--lens 広角 --filter 1"}}) {
        std::string one;
        for (int threads : {1, 2, 3}) {
            SCOPED_TRACE(std::string(c.photo) + " " + c.options + ", " + std::to_string(threads) + " threads");
            const std::string out = dir / ("pano" + std::to_string(threads) + ".jpg");
            const Result r = RunOmbrina("convert " + Sample(c.photo) + " " + c.options + " --threads " +
                                        std::to_string(threads) + " -o " + out);
            ASSERT_EQ(r.status, 0) << r.output;
            std::ifstream in(out, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_NE(bytes.find("\xFF\xDD"), std::string::npos) << "written in parts";
            if (threads == 1) one = bytes;
            EXPECT_TRUE(bytes == one) << "a different file from one thread's";
        }
    }
}

TEST(OmbrinaCli, GeometryGivenInPictureCoordinatesMatchesTheDefaults) {
    // The round sample's defaults place the ring at (1500, 1125) counted from the bottom, radii
    // trunc(1125 · 0.29) = 326 and trunc(1125 · 0.94) = 1057. The same circle given by hand, in
    // picture coordinates (y down: row 2250 − 1 − 1125 = 1124), must give the same panorama.
    TempDir dir;
    const std::string byDefault = dir / "a.bmp", byHand = dir / "b.bmp", moved = dir / "c.bmp";
    ASSERT_EQ(RunOmbrina("convert " + Sample("全方位ミラーレンズ.jpg") + " --lens 全方位 -o " + byDefault).status, 0);
    ASSERT_EQ(RunOmbrina("convert " + Sample("全方位ミラーレンズ.jpg") +
                  " --lens 全方位 --center 1500,1124 --radius 1057 --inner 326 --north 90 -o " + byHand)
                  .status,
              0);
    ASSERT_EQ(RunOmbrina("convert " + Sample("全方位ミラーレンズ.jpg") + " --lens 全方位 --center 1560,1124 -o " + moved).status, 0);
    auto a = Load(byDefault), b = Load(byHand), c = Load(moved);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(MeanAbsoluteDifference(*a, *b), 0.0);
    EXPECT_GT(MeanAbsoluteDifference(*a, *c), 2.0);  // a moved centre is noticed
}

TEST(OmbrinaCli, SeveralPhotographsGoToAFolder) {
    TempDir dir;
    const Result r = RunOmbrina("convert " + Sample("魚眼レンズ180度.jpg") + " " + Sample("魚眼レンズ190度.jpg") +
                         " --lens 魚眼レンズ --max-size 500 -o " + (dir / "out"));
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* name : {"魚眼レンズ180度-panorama.jpg", "魚眼レンズ190度-panorama.jpg"}) {
        auto p = Load(dir / ("out/" + std::string(name)));
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(p->Width(), 500);
        EXPECT_EQ(p->Height(), 500);
    }
    EXPECT_NE(r.output.find("2 of 2 photographs converted"), std::string::npos) << r.output;
}

// Copies of one sample under different names: a batch of photographs of the same size.
std::vector<std::string> SampleCopies(const TempDir& dir, const char* sample, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(dir / ("photo" + std::to_string(i) + ".jpg"));
        fs::copy_file(std::string(OMBRINA_BIN_DIR) + "/サンプル素材/サンプル画像/" + sample, paths.back());
    }
    return paths;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += " " + w;
    return text;
}

TEST(OmbrinaCli, ASmallMemoryBudgetStillConvertsEveryPhotograph) {
    TempDir dir;
    const std::vector<std::string> photos = SampleCopies(dir, "魚眼レンズ180度.jpg", 4);
    // One megabyte is far below what one photograph needs: each runs alone, none fails.
    const Result r = RunOmbrina("convert" + Joined(photos) + " --lens 広角 --max-size 400 --threads 4 --memory 1 -o " +
                                (dir / "out"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("4 of 4 photographs converted"), std::string::npos) << r.output;
    for (int i = 0; i < 4; ++i) {
        auto p = Load(dir / ("out/photo" + std::to_string(i) + "-panorama.jpg"));
        ASSERT_TRUE(p) << i;
        EXPECT_EQ(p->Height(), 400);
    }
}

// Runs the tool with its output thrown away; the exit status and the peak resident memory (kB).
// Through a small runner: a child spawned straight from this test process would report this
// process's own peak whenever that is larger.
std::pair<int, long> RunMeasured(const std::vector<std::string>& arguments) {
    std::string command = std::string(PEAK_MEMORY_RUNNER) + " " + OMBRINA_CLI;
    for (const std::string& a : arguments) command += " '" + a + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, 0};
    int status = -1;
    long peak = 0;
    const int read = std::fscanf(pipe, "%d %ld", &status, &peak);
    ::pclose(pipe);
    if (read != 2) return {-1, 0};
    return {status, peak};
}

TEST(OmbrinaCli, TheMemoryBudgetKeepsTheBatchPeakDown) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep freed memory for themselves; peaks say nothing here";
#endif
    TempDir dir;
    std::vector<std::string> arguments{"convert"};
    for (const std::string& photo : SampleCopies(dir, "魚眼レンズ180度.jpg", 4)) arguments.push_back(photo);
    for (const char* word : {"--lens", "広角", "--threads", "4", "-o"}) arguments.push_back(word);
    arguments.push_back(dir / "out");
    std::vector<std::string> ample = arguments, small = arguments;
    ample.insert(ample.end(), {"--memory", "100000"});
    small.insert(small.end(), {"--memory", "1"});
    const auto [ampleStatus, amplePeak] = RunMeasured(ample);
    const auto [smallStatus, smallPeak] = RunMeasured(small);
    ASSERT_EQ(ampleStatus, 0);
    ASSERT_EQ(smallStatus, 0);
    // Four photographs at once against one at a time.
    EXPECT_LT(smallPeak, amplePeak * 6 / 10) << "peaks " << smallPeak << " kB and " << amplePeak << " kB";
}

TEST(OmbrinaCli, AFisheyeCircleRunningOffThePhotographTurnsByQuartersOnly) {
    // As with the dialog's slider: a free angle would bring white wedges into the circle and leave
    // the shading unturned, so the position snaps (below −50 → −100, below 51 → 0, else 100) and
    // the tool says so.
    TempDir dir;
    auto convert = [&](int position, const std::string& out) {
        return RunOmbrina("convert " + Sample("魚眼レンズ190度.jpg") + " --lens 魚眼レンズ --max-size 300 --rotate " +
                          std::to_string(position) + " -o " + out);
    };
    struct Case { int position, snapped; };
    for (const Case& c : {Case{37, 0}, Case{50, 0}, Case{51, 100}, Case{-51, -100}, Case{-50, 0}}) {
        const std::string free = dir / "free.bmp", quarter = dir / "quarter.bmp";
        const Result r = convert(c.position, free);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("--rotate " + std::to_string(c.position) + " taken as " + std::to_string(c.snapped)),
                  std::string::npos)
            << r.output;
        const Result q = convert(c.snapped, quarter);
        ASSERT_EQ(q.status, 0) << q.output;
        EXPECT_EQ(q.output.find("taken as"), std::string::npos) << q.output;
        auto a = Load(free), b = Load(quarter);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->Width(), b->Width());
        EXPECT_EQ(MeanAbsoluteDifference(*a, *b), 0.0) << c.position;
    }
}

// Pixels of the compass letters' magenta near the middle of a view.
int LetterPixelsNearTheMiddle(const Bitmap24& view) {
    int count = 0;
    for (int y = 0; y < view.Height(); ++y)
        for (int x = view.Width() / 2 - 120; x < view.Width() / 2 + 120; ++x) {
            const std::uint8_t* p = view.GetRows()[y] + x * 3;
            count += p[2] > 180 && p[1] < 90 && p[0] > 140;
        }
    return count;
}

TEST(OmbrinaCli, ViewsLookWhereTheCompassBearingSays) {
    TempDir dir;
    const std::string pano = dir / "pano.jpg";
    ASSERT_EQ(RunOmbrina("convert " + Sample("全方位ミラーレンズ.jpg") + " --lens 全方位 -o " + pano).status, 0);
    struct Case { const char* bearing; bool letter; };
    for (const Case& c : {Case{"0", true}, Case{"90", true}, Case{"45", false}, Case{"180", true}, Case{"-90", true},
                          Case{"135", false}}) {
        const std::string out = dir / "view.bmp";
        const Result r = RunOmbrina("view " + pano + " --bearing " + c.bearing + " --size 640x360 -o " + out);
        ASSERT_EQ(r.status, 0) << r.output;
        auto view = Load(out);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->Width(), 640);
        EXPECT_EQ(LetterPixelsNearTheMiddle(*view) > 200, c.letter) << "bearing " << c.bearing;
    }
    const Result wide = RunOmbrina("view " + pano + " --wide --size 1024x256 -o " + (dir / "wide.bmp"));
    ASSERT_EQ(wide.status, 0) << wide.output;
    auto strip = Load(dir / "wide.bmp");
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->Width(), 1024);
    const Result plain = RunOmbrina("view " + Sample("標準レンズ.jpg") + " -o " + (dir / "x.jpg"));
    EXPECT_NE(plain.status, 0);
    EXPECT_NE(plain.output.find("no panorama record"), std::string::npos);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OmbrinaCli, TheAzimuthGrowsToTheLeftAsInTheViewerAndTheBearingIsTheCompasss) {
    // A fisheye panorama covers half a turn, so views to either side differ: --azimuth A must look
    // where --bearing (360 − A) looks, and not where --bearing A does.
    TempDir dir;
    const std::string pano = dir / "pano.jpg";
    ASSERT_EQ(RunOmbrina("convert " + Sample("魚眼レンズ190度.jpg") + " --lens 魚眼レンズ -o " + pano).status, 0);
    struct Case { const char* azimuth; const char* bearing; const char* printed; };
    for (const Case& c : {Case{"40", "320", "azimuth 40.0° (bearing 320.0°)"},
                          Case{"-30", "30", "azimuth 330.0° (bearing 30.0°)"},
                          Case{"300", "60", "azimuth 300.0° (bearing 60.0°)"}}) {
        const std::string view = " --zoom 2 --size 320x240 -o ";
        const Result byAzimuth = RunOmbrina("view " + pano + " --azimuth " + c.azimuth + view + (dir / "a.bmp"));
        ASSERT_EQ(byAzimuth.status, 0) << byAzimuth.output;
        EXPECT_NE(byAzimuth.output.find(c.printed), std::string::npos) << byAzimuth.output;
        const Result byBearing = RunOmbrina("view " + pano + " --bearing " + c.bearing + view + (dir / "b.bmp"));
        ASSERT_EQ(byBearing.status, 0) << byBearing.output;
        EXPECT_NE(byBearing.output.find(c.printed), std::string::npos) << byBearing.output;
        EXPECT_EQ(FileBytes(dir / "a.bmp"), FileBytes(dir / "b.bmp")) << c.azimuth;
        ASSERT_EQ(RunOmbrina("view " + pano + " --bearing " + c.azimuth + view + (dir / "c.bmp")).status, 0);
        auto a = Load(dir / "a.bmp"), mirrored = Load(dir / "c.bmp");
        ASSERT_TRUE(a && mirrored);
        EXPECT_GT(MeanAbsoluteDifference(*a, *mirrored), 5.0) << c.azimuth;
    }
    const Result both = RunOmbrina("view " + pano + " --azimuth 10 --bearing 10 -o " + (dir / "d.bmp"));
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.output.find("give one"), std::string::npos) << both.output;
}

TEST(OmbrinaCli, WithoutDirectionOrZoomTheViewIsTheViewersFirstView) {
    // The viewer starts in the middle of the panorama's horizontal range, on the horizon, 90° across.
    // A panorama that covers 0.3 … 2.3 rad has its middle at 1.3 rad.
    TempDir dir;
    const std::string source = dir / "source.jpg", pano = dir / "pano.jpg";
    ASSERT_EQ(RunOmbrina("convert " + Sample("変換済みパノラマ.jpg") + " --lens 魚眼パノラマ -o " + source).status, 0);
    auto picture = Load(source);
    ASSERT_TRUE(picture);
    auto panorama = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(picture.get()));
    ASSERT_TRUE(panorama);
    PanoramaView& record = panorama->GetView();
    record.dAngleRight = 0.3;
    record.dAngleLeft = 2.3;
    record.dVisibleAngleAbove = record.dVisibleAngleBelow = 0;
    ASSERT_TRUE(WriteIvp(panorama.get()));
    picture->SetFileName(pano.c_str());
    ASSERT_EQ(picture->Save(), 0);

    const Result plain = RunOmbrina("view " + pano + " --size 640x360 -o " + (dir / "a.bmp"));
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_NE(plain.output.find("azimuth 74.5°"), std::string::npos) << plain.output;
    EXPECT_NE(plain.output.find("field 90.0°"), std::string::npos) << plain.output;
    char azimuth[32];
    std::snprintf(azimuth, sizeof azimuth, "%.9f", 1.3 * 180 / M_PI);
    const Result explicitly = RunOmbrina("view " + pano + " --size 640x360 --zoom 0.41421356237309503 --azimuth " +
                                         azimuth + " --elevation 0 -o " + (dir / "b.bmp"));
    ASSERT_EQ(explicitly.status, 0) << explicitly.output;
    EXPECT_EQ(FileBytes(dir / "a.bmp"), FileBytes(dir / "b.bmp"));
}

TEST(OmbrinaCli, APlain2To1PictureIsTheWholeSphereLookingForwardThroughItsCentre) {
    // The same panorama with its record (column 0 at azimuth 0) and as plain pictures, as a camera or
    // ffmpeg would write them: the plain one's centre column is forward, so it looks half a turn
    // round from the recorded one.
    TempDir dir;
    const std::string sphere = Sample("変換済みパノラマ.jpg");
    ASSERT_EQ(RunOmbrina("convert " + sphere + " --lens 魚眼パノラマ -o " + (dir / "pano.jpg")).status, 0);
    for (const char* plain : {"plain.bmp", "plain.png"}) {
        ASSERT_EQ(RunOmbrina("convert " + sphere + " --lens 魚眼パノラマ -o " + (dir / plain)).status, 0);
        const std::string view = " --elevation 10 --zoom 2 --size 320x240 -o ";
        const Result a = RunOmbrina("view " + (dir / plain) + " --azimuth 40" + view + (dir / "a.bmp"));
        ASSERT_EQ(a.status, 0) << a.output;
        EXPECT_NE(a.output.find("note:"), std::string::npos) << a.output;
        EXPECT_NE(a.output.find("whole sphere"), std::string::npos) << a.output;
        ASSERT_EQ(RunOmbrina("view " + (dir / "pano.jpg") + " --azimuth 220" + view + (dir / "b.bmp")).status, 0);
        ASSERT_EQ(RunOmbrina("view " + (dir / "pano.jpg") + " --azimuth 40" + view + (dir / "c.bmp")).status, 0);
        auto asPlain = Load(dir / "a.bmp"), halfTurn = Load(dir / "b.bmp"), sameAngle = Load(dir / "c.bmp");
        ASSERT_TRUE(asPlain && halfTurn && sameAngle);
        EXPECT_LT(MeanAbsoluteDifference(*asPlain, *halfTurn), 3.0) << plain;  // JPEG's loss only
        EXPECT_GT(MeanAbsoluteDifference(*asPlain, *sameAngle), 10.0) << plain;
    }
    // The shipped converted sample is such a picture itself.
    const Result shipped = RunOmbrina("view " + sphere + " -o " + (dir / "d.jpg"));
    EXPECT_EQ(shipped.status, 0) << shipped.output;
    // Any other shape without a record is refused, saying what would have been taken.
    const Result square = RunOmbrina("view " + Sample("魚眼レンズ180度.jpg") + " -o " + (dir / "e.jpg"));
    EXPECT_EQ(square.status, 1);
    EXPECT_NE(square.output.find("not a 2:1"), std::string::npos) << square.output;
    EXPECT_NE(square.output.find("ombrina convert"), std::string::npos) << square.output;
}

TEST(OmbrinaCli, BadInputFailsClearlyAndLeavesTheOldOutput) {
    TempDir dir;
    const std::string out = dir / "keep.jpg";
    std::ofstream(out) << "old contents";
    std::ofstream(dir / "broken.jpg") << "\xFF\xD8 this is not a JPEG";
    std::ofstream(dir / "lens.ivl") << "<?xml version='1.0'?><Other/>";
    struct Case { std::string arguments; const char* message; };
    const Case cases[] = {
        {"convert " + (dir / "missing.jpg") + " -o " + out, "no such file"},
        {"convert " + (dir / "broken.jpg") + " --lens 全方位 -o " + out, "not a valid picture"},
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " --lens " + (dir / "lens.ivl") + " -o " + out, "lens"},
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " --lens 全方位 --center 5000,10 -o " + out, "outside"},
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " --lens 全方位 --inner 2000 -o " + out, "--inner"},
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " --lens 全方位 --rotate 50 -o " + out, "turned"},
        {"convert " + Sample("魚眼レンズ180度.jpg") + " --lens 広角 --north 30 -o " + out, "--north"},
        // The defaults' inner radius (326) lies beyond this outer one: the conversion says why it fails.
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " --lens 全方位 --radius 100 -o " + out,
         ConversionStatusText(ConversionStatus::kBadGeometry)},
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " --lens nosuchlens -o " + out, "no lens"},
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " --quality 101 -o " + out, "--quality"},
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " --bogus -o " + out, "unknown option"},
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " " + Sample("標準レンズ.jpg") + " --memory 0 -o " + (dir / "d"), "--memory"},
        {"convert " + Sample("全方位ミラーレンズ.jpg") + " --memory 2GB -o " + out, "--memory"},
        {"info " + Sample("標準レンズ.jpg"), "without a panorama record"},
    };
    for (const Case& c : cases) {
        const Result r = RunOmbrina(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
    }
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
}

// Lens files whose panoramas no viewer could show are refused when read, and the message names the
// element, whether the file is given to convert or lies beside the program.
TEST(OmbrinaCli, UnusableLensFilesAreRefusedNamingTheElement) {
    TempDir dir;
    std::ifstream in(std::string(OMBRINA_BIN_DIR) + "/round-360.ivl", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(shipped.empty());
    struct Case { const char* element; const char* text; };
    for (const Case& c : {Case{"dAngleAbove", "-1.2"}, Case{"dCurveArray", "0.9"}, Case{"dRadiusRatio", "0.3abc"},
                          Case{"dRadiusRatio", "0x0.4p0"}}) {
        SCOPED_TRACE(std::string(c.element) + " = " + c.text);
        std::string edited = shipped;
        const std::string open = std::string("<") + c.element + ">";
        const std::size_t start = edited.find(open) + open.size();
        edited.replace(start, edited.find('<', start) - start, c.text);
        const std::string lens = dir / "edited.ivl";
        std::ofstream(lens, std::ios::binary) << edited;
        const std::string out = dir / "out.jpg";
        const Result r = RunOmbrina("convert " + Sample("全方位ミラーレンズ.jpg") + " --lens " + lens + " -o " + out);
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.element), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out));
    }
}

// Started by its bare name from PATH, the tool still finds the lens files beside itself, not in the
// folder it is started from (which here holds a lens file of a different name).
TEST(OmbrinaCli, StartedFromPathItFindsItsOwnLensFiles) {
    TempDir dir;
    std::ofstream(dir / "decoy.ivl") << "<?xml version=\"1.0\"?><nothing/>";
    const std::string bin = std::string(OMBRINA_BIN_DIR);
    const Result r = RunProgram("cd " + dir.path.string() + " && PATH=" + bin + ":$PATH ombrina", "lenses");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("fisheye-180"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("decoy"), std::string::npos) << r.output;
}

TEST(OmbrinaCli, TellsItsVersionAndHowToUseEachCommand) {
    struct Case { const char* arguments; const char* says; };
    for (const Case& c : {Case{"--version", "ombrina " OMBRINA_VERSION}, Case{"--help", "view PANORAMA"},
                          Case{"view --help", "--bearing"}, Case{"view --help", "--azimuth"},
                          Case{"convert --help", "--lens"}}) {
        const Result r = RunOmbrina(c.arguments);
        EXPECT_EQ(r.status, 0) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.arguments << "\n" << r.output;
    }
}

}  // namespace

// Pure black pixels of a picture (the scene of the samples has none; the lens's photographs are black
// only outside what they hold).
long BlackPixels(const Bitmap24& picture) {
    long black = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p = picture.GetRows()[y] + 3 * x;
            black += (p[0] | p[1] | p[2]) == 0;
        }
    return black;
}

// The fisheye samples: one whose circle runs off the photograph above and below, one whose circle
// just fits. Views kept inside them, towards every edge and pole, show nothing black, and neither
// does the wide strip's last column.
TEST(OmbrinaCli, FisheyeViewsAndStripsShowNoBlack) {
    TempDir dir;
    struct Case { const char* photo; const char* lens; };
    for (const Case& c : {Case{"魚眼レンズ190度.jpg", "魚眼レンズ"}, Case{"魚眼レンズ180度.jpg", "広角"}}) {
        SCOPED_TRACE(c.photo);
        const std::string pano = dir / "pano.jpg";
        ASSERT_EQ(RunOmbrina("convert " + Sample(c.photo) + " --lens " + c.lens + " -o " + pano).status, 0);
        for (const char* zoom : {"1", "0.01"})
            for (const char* bearing : {"0", "60", "90", "270", "300"})
                for (const char* elevation : {"-90", "-30", "0", "45", "90"}) {
                    const std::string out = dir / "view.bmp";
                    const Result r = RunOmbrina("view " + pano + " --azimuth " + bearing + " --elevation " + elevation +
                                                " --zoom " + zoom + " --size 480x270 -o " + out);
                    ASSERT_EQ(r.status, 0) << r.output;
                    auto view = Load(out);
                    ASSERT_TRUE(view);
                    EXPECT_EQ(BlackPixels(*view), 0) << r.output;
                }
        const Result wide = RunOmbrina("view " + pano + " --wide --size 900x200 -o " + (dir / "wide.bmp"));
        ASSERT_EQ(wide.status, 0) << wide.output;
        auto strip = Load(dir / "wide.bmp");
        ASSERT_TRUE(strip);
        long lastColumnBlack = 0;
        for (int y = 0; y < strip->Height(); ++y) {
            const std::uint8_t* p = strip->GetRows()[y] + 3 * (strip->Width() - 1);
            lastColumnBlack += (p[0] | p[1] | p[2]) == 0;
        }
        // The strip shows the picture's corners outside the lens circle; its last column shows the
        // picture's last column, black only where the first column is black too.
        long firstColumnBlack = 0;
        for (int y = 0; y < strip->Height(); ++y) {
            const std::uint8_t* p = strip->GetRows()[y];
            firstColumnBlack += (p[0] | p[1] | p[2]) == 0;
        }
        EXPECT_LE(lastColumnBlack, firstColumnBlack + 2);
    }
}
