// BMP files: the writer's exact layout, lossless round trips, the reader's accepted forms checked
// against ImageMagick as an independent reader, and the writer checked the other way round.
#include "picture/bitmap.h"
#include "files/bmp_file.h"
#include "files/picture_files_corpus.h"
#include "files/picture_files_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace picture_files_test;

namespace {

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

template <class Picture>
Ref<Picture> Painted(int w, int h, unsigned seed) {
    auto p = Ref<Picture>::Adopt(new Picture());
    EXPECT_EQ(p->Create(w, h), 1);
    PaintRandom(*p, seed);
    return p;
}

template <class Picture>
int LoadInto(Ref<Picture>& picture, const std::string& path) {
    picture = Ref<Picture>::Adopt(new Picture());
    picture->SetFileName(path.c_str());
    return picture->Load();
}

class BmpFiles : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(BmpFiles, WriterLayoutFor24And32Bits) {
    struct Case { int bits; std::size_t pixelBytes; };
    for (const Case& c : {Case{24, 300}, Case{32, 400}}) {
        const std::string path = folder.Path("line" + std::to_string(c.bits) + ".bmp");
        Ref<DibPicture> picture;
        if (c.bits == 24) picture = Ref<DibPicture>::Adopt(Painted<Bitmap24>(100, 1, 3).release());
        else picture = Ref<DibPicture>::Adopt(Painted<Bitmap32>(100, 1, 3).release());
        picture->SetFileName(path.c_str());
        ASSERT_EQ(picture->Save(), 0);
        const std::vector<std::uint8_t> file = ReadBytes(path);
        ASSERT_EQ(file.size(), 54 + c.pixelBytes) << c.bits;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Le32(file, 2), 54 + c.pixelBytes);
        EXPECT_EQ(Le32(file, 10), 54u);
        EXPECT_EQ(Le32(file, 14), 40u);
        EXPECT_EQ(static_cast<std::int32_t>(Le32(file, 18)), 100);
        EXPECT_EQ(static_cast<std::int32_t>(Le32(file, 22)), 1);
        EXPECT_EQ(Le16(file, 26), 1);
        EXPECT_EQ(Le16(file, 28), c.bits);
        EXPECT_EQ(Le32(file, 30), 0u) << "compression is BI_RGB also for 32 bits";
        EXPECT_EQ(Le32(file, 34), 0u);
        EXPECT_EQ(std::memcmp(file.data() + 54, picture->GetBits(), c.pixelBytes), 0);
    }
}

TEST_F(BmpFiles, RoundTripIsLosslessIncludingTheFourthByte) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{64, 17}}) {
        const std::string path = folder.Path("round.bmp");
        auto p24 = Painted<Bitmap24>(w, h, 11);
        p24->SetFileName(path.c_str());
        ASSERT_EQ(p24->Save(), 0);
        Ref<Bitmap24> back24;
        ASSERT_EQ(LoadInto(back24, path), 0);
        EXPECT_EQ(CountDifferences(*p24, *back24, 3), 0) << w << "x" << h;

        auto p32 = Painted<Bitmap32>(w, h, 12);
        p32->SetFileName(path.c_str());
        ASSERT_EQ(p32->Save(), 0);
        Ref<Bitmap32> back32;
        ASSERT_EQ(LoadInto(back32, path), 0);
        EXPECT_EQ(CountDifferences(*p32, *back32, 4), 0) << w << "x" << h;
        // Across classes: the colours survive, the fourth byte of a 24-bit source is zero.
        Ref<Bitmap32> widened;
        p24->SetFileName(path.c_str());
        ASSERT_EQ(p24->Save(), 0);
        ASSERT_EQ(LoadInto(widened, path), 0);
        EXPECT_EQ(CountDifferences(*p24, *widened, 3), 0);
        EXPECT_EQ(PixelAt(*widened, 0, 0)[3], 0);
    }
}

TEST_F(BmpFiles, IndependentReaderSeesWhatWeWrote) {
    if (!ToolAvailable("convert")) GTEST_SKIP() << "ImageMagick convert is not installed";
    auto picture = Painted<Bitmap24>(37, 23, 5);
    const std::string bmp = folder.Path("ours.bmp"), ppm = folder.Path("theirs.ppm");
    picture->SetFileName(bmp.c_str());
    ASSERT_EQ(picture->Save(), 0);
    ASSERT_TRUE(RunCommand("convert " + Quoted(bmp) + " " + Quoted(ppm)));
    Pnm pnm;
    ASSERT_TRUE(ReadPnm(ppm, pnm));
    EXPECT_EQ(CountDifferences(*picture, pnm), 0);
}

TEST_F(BmpFiles, WrongMagicIsInvalidDataAndLeavesThePictureEmpty) {
    auto picture = Painted<Bitmap24>(4, 4, 1);
    const std::string path = folder.Path("bad.bmp");
    BmpRecipe recipe;
    std::vector<std::uint8_t> bytes = BuildBmp(recipe);
    bytes[0] = 'X';
    ASSERT_TRUE(WriteBytes(path, bytes));
    picture->SetComment("old");
    picture->SetFileName(path.c_str());
    EXPECT_EQ(picture->Load(), 13);
    EXPECT_EQ(picture->GetHandle(), nullptr);
    EXPECT_EQ(picture->Width(), 0);
    EXPECT_EQ(picture->GetComment(), nullptr);
    picture->SetFileName(folder.Path("missing.bmp").c_str());
    EXPECT_EQ(picture->Load(), 2);
}

TEST_F(BmpFiles, SavingAnEmptyPictureIsRefusedAndKeepsTheOldFile) {
    const std::string path = folder.Path("keep.bmp");
    ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
    auto empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    empty->SetFileName(path.c_str());
    EXPECT_EQ(empty->Save(), 87);
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
    auto picture = Painted<Bitmap24>(3, 3, 1);
    picture->SetFileName(folder.Path("no/such/folder.bmp").c_str());
    EXPECT_NE(picture->Save(), 0);
}

// The reader's forms, each built by hand and compared with ImageMagick's reading of the same file.
struct ReaderCase {
    const char* name;
    BmpRecipe recipe;
    int tolerance;  // widening 5- and 6-bit fields may round differently by one
};

std::vector<ReaderCase> ReaderCases() {
    const int w = 7, h = 5;
    std::vector<std::uint32_t> indices(w * h), shorts(w * h), longs(w * h), triples(w * h);
    for (int i = 0; i < w * h; ++i) {
        indices[i] = static_cast<std::uint32_t>((i * 7 + i / w) % 16);
        shorts[i] = static_cast<std::uint32_t>((i * 2654435761u) >> 16) & 0xFFFF;
        longs[i] = static_cast<std::uint32_t>(i * 2654435761u);
        triples[i] = longs[i] & 0xFFFFFF;
    }
    std::vector<std::uint32_t> palette16;
    for (int i = 0; i < 16; ++i) palette16.push_back(static_cast<std::uint32_t>(i * 0x0F1E2D + 0x050403) & 0xFFFFFF);
    std::vector<std::uint32_t> bits1(w * h);
    for (int i = 0; i < w * h; ++i) bits1[i] = indices[i] & 1u;

    std::vector<ReaderCase> cases;
    auto add = [&](const char* name, BmpRecipe recipe, int tolerance = 0) { cases.push_back({name, std::move(recipe), tolerance}); };
    BmpRecipe s;
    s.width = w;
    s.height = h;

    BmpRecipe p1 = s; p1.bitCount = 1; p1.palette = {0x123456, 0xFEDCBA}; p1.pixels = PackLines(bits1, w, h, 1);
    add("1-bit palette", p1);
    BmpRecipe p4 = s; p4.bitCount = 4; p4.palette = palette16; p4.pixels = PackLines(indices, w, h, 4);
    add("4-bit palette", p4);
    BmpRecipe p8 = s; p8.bitCount = 8; p8.palette = palette16; p8.colourCount = 16; p8.pixels = PackLines(indices, w, h, 8);
    add("8-bit palette, 16 colours used", p8);
    BmpRecipe core = p8; core.headerSize = 12; core.colourCount = 0;
    core.palette.resize(256, 0x000000);
    add("8-bit, core header", core);
    BmpRecipe topDown = p8; topDown.height = -h;
    add("8-bit top-down", topDown);
    BmpRecipe gap = p8; gap.pixelOffset = 14 + 40 + 16 * 4 + 10;  // the builder fills the gap
    add("8-bit, gap before the pixels", gap);
    BmpRecipe s555 = s; s555.bitCount = 16; s555.pixels = PackLines(shorts, w, h, 16);
    add("16-bit 5-5-5", s555, 1);
    BmpRecipe s565 = s555; s565.compression = BI_BITFIELDS; s565.masks = {0xF800, 0x07E0, 0x001F};
    add("16-bit 5-6-5 bit fields", s565, 1);
    BmpRecipe s24 = s; s24.bitCount = 24; s24.pixels = PackLines(triples, w, h, 24);
    add("24-bit", s24);
    BmpRecipe s24td = s24; s24td.height = -h;
    add("24-bit top-down", s24td);
    BmpRecipe s32 = s; s32.bitCount = 32; s32.pixels = PackLines(longs, w, h, 32);
    add("32-bit", s32);
    BmpRecipe s32f = s32; s32f.compression = BI_BITFIELDS; s32f.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    add("32-bit bit fields, red and blue swapped", s32f);
    BmpRecipe v5 = s32f; v5.headerSize = 124; v5.masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0};
    add("32-bit bit fields in a V5 header", v5);
    // Run-length data: a run, a literal run, a move, line ends and the end marker. Pixels the data
    // skips are left undefined by the format; here colour 0 is black, so both readers agree.
    palette16[0] = 0;
    BmpRecipe rle8 = s; rle8.bitCount = 8; rle8.compression = BI_RLE8; rle8.palette = palette16; rle8.colourCount = 16;
    rle8.pixels = {3, 5, 0, 4, 1, 2, 3, 4, 0, 0,   // line 0: 5 5 5 1 2 3 4
                   7, 9, 0, 0,                     // line 1
                   0, 2, 2, 1, 2, 12, 0, 0,        // move right 2, down 1; then two pixels
                   0, 3, 6, 7, 8, 0, 0, 0,         // literal run of 3 (padded)
                   1, 15, 0, 1};
    add("RLE8", rle8);
    BmpRecipe rle4 = s; rle4.bitCount = 4; rle4.compression = BI_RLE4; rle4.palette = palette16;
    rle4.pixels = {7, 0x1F, 0, 0,                  // line 0 alternates 1 and 15
                   0, 5, 0x23, 0x45, 0x60, 0, 0, 0, // literal 2 3 4 5 6
                   0, 2, 1, 1, 3, 0xAB, 0, 0,      // move right 1, down 1; a run of 3
                   7, 0x11, 0, 0, 0, 1};
    add("RLE4", rle4);
    return cases;
}

TEST_F(BmpFiles, ReaderFormsAgreeWithImageMagick) {
    if (!ToolAvailable("convert")) GTEST_SKIP() << "ImageMagick convert is not installed";
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.name);
        const std::string bmp = folder.Path("form.bmp"), ppm = folder.Path("form.ppm");
        ASSERT_TRUE(WriteBytes(bmp, BuildBmp(c.recipe)));
        Ref<Bitmap24> ours;
        ASSERT_EQ(LoadInto(ours, bmp), 0);
        ASSERT_TRUE(RunCommand("convert " + Quoted(bmp) + " -depth 8 " + Quoted(ppm)));
        Pnm theirs;
        ASSERT_TRUE(ReadPnm(ppm, theirs));
        ASSERT_EQ(ours->Width(), theirs.width);
        ASSERT_EQ(ours->Height(), theirs.height);
        int worst = 0;
        for (int y = 0; y < theirs.height; ++y)
            for (int x = 0; x < theirs.width; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const int a = PixelAt(*ours, x, y)[2 - ch];
                    const int b = theirs.pixels[(static_cast<std::size_t>(y) * theirs.width + x) * 3 + ch];
                    worst = std::max(worst, std::abs(a - b));
                }
        EXPECT_LE(worst, c.tolerance);
        // The 32-bit class sees the same colours.
        Ref<Bitmap32> ours32;
        ASSERT_EQ(LoadInto(ours32, bmp), 0);
        EXPECT_EQ(CountDifferences(*ours, *ours32, 3), 0);
    }
}

TEST_F(BmpFiles, RunLengthDataThatSkipsOrEndsEarlyLeavesBlack) {
    BmpRecipe recipe;
    recipe.width = 4;
    recipe.height = 3;
    recipe.bitCount = 8;
    recipe.compression = BI_RLE8;
    recipe.colourCount = 2;
    recipe.palette = {0x808080, 0xFF0000};
    recipe.pixels = {0, 2, 2, 0, 2, 1, 0, 1};  // move two right, then two red pixels, then the end
    const std::string path = folder.Path("skip.bmp");
    ASSERT_TRUE(WriteBytes(path, BuildBmp(recipe)));
    Ref<Bitmap24> picture;
    ASSERT_EQ(LoadInto(picture, path), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool red = y == 2 && x >= 2;  // bottom line, from the third pixel
            EXPECT_EQ(PixelAt(*picture, x, y)[2], red ? 0xFF : 0) << x << "," << y;
            EXPECT_EQ(PixelAt(*picture, x, y)[1], 0) << x << "," << y;
        }
}

TEST_F(BmpFiles, BitFieldsFillTheFourthByteOnlyFromAnAlphaMask) {
    BmpRecipe recipe;
    recipe.width = 2;
    recipe.height = 1;
    recipe.bitCount = 32;
    recipe.compression = BI_BITFIELDS;
    recipe.headerSize = 108;
    recipe.masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};  // alpha in the low byte
    recipe.pixels = PackLines({0x11223344u, 0xAABBCCDDu}, 2, 1, 32);
    const std::string path = folder.Path("alpha.bmp");
    ASSERT_TRUE(WriteBytes(path, BuildBmp(recipe)));
    Ref<Bitmap32> picture;
    ASSERT_EQ(LoadInto(picture, path), 0);
    const std::uint8_t* p = PixelAt(*picture, 0, 0);
    EXPECT_EQ(p[0], 0x11);  // blue from the top byte
    EXPECT_EQ(p[1], 0x22);
    EXPECT_EQ(p[2], 0x33);
    EXPECT_EQ(p[3], 0x44);
}

}  // namespace
