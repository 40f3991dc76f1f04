// A batch shares the lens mapping among its photographs: every panorama must still be, byte for
// byte, the one the photograph gives when it is converted alone.
#include "cli_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace cli_test;

namespace {

// A photograph whose pixels `seed` varies, so that a panorama made from another photograph's
// pixels shows.
std::string WritePhoto(const TempDir& dir, const std::string& name, int width, int height, int seed) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_TRUE(picture && picture->Create(width, height) != 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            picture->GetRows()[y][x] = static_cast<std::uint8_t>((x * 7 + y * 13 + seed * 31 + (x * y) % 17) % 251);
    const std::string path = dir / name;
    picture->SetFileName(path.c_str());
    EXPECT_EQ(picture->Save(), 0) << path;
    return path;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OmbrinaBatchMapping, EveryPanoramaOfABatchIsThePhotographConvertedAlone) {
    struct Case {
        const char* lens;
        const char* options;
    };
    // Fisheyes always sample bilinearly; the ring lens in each mode. A one-megabyte budget has no
    // room for a mapping beside the photographs, which are then converted without one.
    const Case cases[] = {
        {"fisheye-180", ""},
        {"fisheye-190-equisolid", ""},
        {"fisheye-180", "--memory 1"},
        // One circle on every photograph: the two widths of height 240 differ only in their rows.
        {"fisheye-180", "--center 150,110 --radius 100"},
        {"round-360", "--sample nearest"},
        {"round-360", "--sample bilinear"},
        {"round-360", "--sample vertical --memory 1"},
    };
    TempDir dir;
    // Several sizes, so that the batch holds several mappings, and photographs of one size in between.
    const std::vector<std::string> photos = {
        WritePhoto(dir, "p0.bmp", 320, 240, 0), WritePhoto(dir, "p1.bmp", 300, 220, 1),
        WritePhoto(dir, "p2.bmp", 320, 240, 2), WritePhoto(dir, "p3.bmp", 300, 220, 3),
        WritePhoto(dir, "p4.bmp", 320, 240, 4), WritePhoto(dir, "p5.bmp", 330, 240, 5),
    };
    std::string photoList;
    for (const std::string& p : photos) photoList += " " + p;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lens) + " " + c.options);
        const std::string common = std::string(" --lens ") + c.lens + " --max-size 400 " + c.options;
        const std::string out = dir / ("batch" + std::to_string(run++));
        const Result batch = RunOmbrina("convert" + photoList + common + " --threads 2 --format bmp -o " + out);
        ASSERT_EQ(batch.status, 0) << batch.output;
        for (std::size_t i = 0; i < photos.size(); ++i) {
            const std::string alone = dir / ("alone" + std::to_string(i) + ".bmp");
            const Result single = RunOmbrina("convert " + photos[i] + common + " -o " + alone);
            ASSERT_EQ(single.status, 0) << single.output;
            const std::string mine = FileBytes(alone);
            ASSERT_GT(mine.size(), 1000u);
            EXPECT_TRUE(FileBytes(out + "/p" + std::to_string(i) + "-panorama.bmp") == mine) << "photograph " << i;
        }
    }
}

}  // namespace
