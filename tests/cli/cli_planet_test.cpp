// ombrina view --planet: the little planet from the command line.
#include "cli_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace cli_test;

namespace {

Ref<Bitmap24> LoadPicture(const std::string& path) {
    return Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(path.c_str()));
}

// Mean difference per channel between `a` and `b` turned a quarter turn clockwise (square pictures).
double DifferenceFromQuarterTurn(const Bitmap24& a, const Bitmap24& b) {
    const int n = a.Width();
    double sum = 0;
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < n; ++c) {
            // Turning clockwise takes what was left of the middle to above it: the plane point (x, y)
            // of b shows what a shows at (−y, x).
            const std::uint8_t* pa = a.GetRows()[c] + 3 * (n - 1 - k);
            const std::uint8_t* pb = b.GetRows()[k] + 3 * c;
            for (int ch = 0; ch < 3; ++ch) sum += std::abs(pa[ch] - pb[ch]);
        }
    return sum / (3.0 * n * n);
}

bool IsBlackAt(const Bitmap24& p, int c, int k) {
    const std::uint8_t* px = p.GetRows()[k] + 3 * c;
    return (px[0] | px[1] | px[2]) == 0;
}

}  // namespace

TEST(OmbrinaCliPlanet, DrawsTheWholeSphereAsAPlanetTurnedByTheAzimuth) {
    TempDir dir;
    // The shipped converted sample is a plain 2:1 picture: the whole sphere, nothing black.
    const std::string sphere = Sample("変換済みパノラマ.jpg");
    const Result plain = RunOmbrina("view " + sphere + " --planet --size 301x201 --zoom 0.4 -o " + (dir / "a.bmp"));
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_NE(plain.output.find("little planet"), std::string::npos) << plain.output;
    auto a = LoadPicture(dir / "a.bmp");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Width(), 301);
    EXPECT_EQ(a->Height(), 201);
    for (const auto& [c, k] : {std::pair{150, 100}, std::pair{0, 0}, std::pair{300, 200}, std::pair{0, 200}})
        EXPECT_FALSE(IsBlackAt(*a, c, k)) << c << "," << k;

    // Turning by a quarter turn to the left (azimuth +90, bearing −90) turns the picture a quarter
    // turn clockwise: what lay to the left of the top now lies at the top.
    const std::string square = " --planet --size 201x201 --zoom 0.6 --sample nearest -o ";
    ASSERT_EQ(RunOmbrina("view " + sphere + " --azimuth 0" + square + (dir / "t0.bmp")).status, 0);
    const Result left = RunOmbrina("view " + sphere + " --azimuth 90" + square + (dir / "t90.bmp"));
    ASSERT_EQ(left.status, 0) << left.output;
    EXPECT_NE(left.output.find("azimuth 90.0° (bearing 270.0°)"), std::string::npos) << left.output;
    ASSERT_EQ(RunOmbrina("view " + sphere + " --bearing 270" + square + (dir / "b270.bmp")).status, 0);
    auto t0 = LoadPicture(dir / "t0.bmp"), t90 = LoadPicture(dir / "t90.bmp"), b270 = LoadPicture(dir / "b270.bmp");
    ASSERT_TRUE(t0 && t90 && b270);
    EXPECT_LT(DifferenceFromQuarterTurn(*t0, *t90), 1.0);
    EXPECT_GT(DifferenceFromQuarterTurn(*t90, *t0), 5.0) << "turned the wrong way";
    EXPECT_LT(DifferenceFromQuarterTurn(*t0, *b270), 1.0) << "the bearing is not the compass's";
}

TEST(OmbrinaCliPlanet, RefusesNonsenseWithAClearMessage) {
    TempDir dir;
    const std::string sphere = Sample("変換済みパノラマ.jpg");
    const std::string out = dir / "x.bmp";
    struct Case {
        const char* options;
        const char* message;
    };
    for (const Case& c : {Case{"--planet --elevation 10", "no --elevation"}, Case{"--planet --wide", "give one"},
                          Case{"--planet --zoom 0", "--zoom takes"}, Case{"--planet --zoom 51", "--zoom takes"},
                          Case{"--planet --zoom -1", "--zoom takes"}, Case{"--planet --zoom nan", "--zoom takes"},
                          Case{"--planet --zoom big", "--zoom takes"}, Case{"--planet --azimuth 1e9", "--azimuth takes"},
                          Case{"--planet --size 0x10", "--size takes"}}) {
        const Result r = RunOmbrina("view " + sphere + " " + c.options + " -o " + out);
        EXPECT_EQ(r.status, 2) << c.options << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.options << ": " << r.output;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.options;
    }
    const Result help = RunOmbrina("view --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--planet"), std::string::npos) << help.output;
}
