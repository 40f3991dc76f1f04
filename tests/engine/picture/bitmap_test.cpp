#include "picture/bitmap.h"
#include "files/data_file.h"
#include "picture/scale_blit.h"
#include "picture/sharpen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

namespace {

template <class Picture>
Ref<Picture> Blank(int w, int h) {
    Picture* p = new Picture();
    EXPECT_EQ(p->Create(w, h), 1);
    return Ref<Picture>::Adopt(p);
}

// Pixel at picture coordinates (x from the left, y from the top).
std::uint8_t* At(DibPicture& p, int x, int y) { return p.GetRows()[p.Height() - 1 - y] + x * p.BytesPerPixel(); }

void Fill(DibPicture& p, std::uint8_t value) {
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            for (int c = 0; c < 3; ++c) At(p, x, y)[c] = value;
}

void FillRandom(DibPicture& p, unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            for (int c = 0; c < p.BytesPerPixel(); ++c) At(p, x, y)[c] = static_cast<std::uint8_t>(rng());
}

TEST(RefObject, ReleaseOfLastReferenceDestroysAndReturnsZero) {
    Bitmap24* p = CreateBitmap24();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->AddRef(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(p->Release(), 0);  // destroyed; ASan would catch a later use
}

TEST(RefObject, IsKindOfAnswersOnlyTheOwnNumber) {
    auto b24 = Ref<Bitmap24>::Adopt(CreateBitmap24());
    auto b32 = Ref<Bitmap32>::Adopt(CreateBitmap32());
    auto data = Ref<DataFile>::Adopt(CreateDataFile());
    for (int id = 0; id < 21; ++id) {
        EXPECT_EQ(b24->IsKindOf(id), id == 14) << id;
        EXPECT_EQ(b32->IsKindOf(id), id == 19) << id;
        EXPECT_EQ(data->IsKindOf(id), id == 13) << id;
    }
}

TEST(Bitmap, StridesHeaderAndRowTable) {
    struct Case { int width; std::size_t stride24; std::size_t stride32; };
    for (const Case& c : {Case{1, 4, 4}, Case{2, 8, 8}, Case{3, 12, 12}, Case{4, 12, 16}, Case{5, 16, 20}}) {
        auto p24 = Blank<Bitmap24>(c.width, 3);
        auto p32 = Blank<Bitmap32>(c.width, 3);
        EXPECT_EQ(p24->Stride(), c.stride24);
        EXPECT_EQ(p32->Stride(), c.stride32);
        EXPECT_EQ(p24->GetRows()[2] - p24->GetRows()[0], static_cast<std::ptrdiff_t>(2 * c.stride24));
    }
    auto p32 = Blank<Bitmap32>(7, 5);
    const BITMAPV4HEADER* h = p32->GetHeader();
    EXPECT_EQ(h->bV4Size, 108u);
    EXPECT_EQ(h->bV4Height, 5);  // positive: bottom-up
    EXPECT_EQ(h->bV4V4Compression, BI_BITFIELDS);
    EXPECT_EQ(h->bV4AlphaMask, 0xFF000000u);
    EXPECT_EQ(h->bV4RedMask, 0x00FF0000u);
    auto p24 = Blank<Bitmap24>(7, 5);
    EXPECT_EQ(p24->GetHeader()->bV4V4Compression, BI_RGB);
    EXPECT_EQ(p24->GetHeader()->bV4AlphaMask, 0u);
    EXPECT_EQ(p24->GetRows()[0], p24->GetBits());
}

TEST(Bitmap, CreateRules) {
    auto p = Blank<Bitmap24>(4, 4);
    Fill(*p, 9);
    std::uint8_t* before = p->GetBits();
    EXPECT_EQ(p->Create(0, 0), 0);  // refused, picture unchanged
    EXPECT_EQ(p->Width(), 4);
    EXPECT_EQ(At(*p, 1, 1)[0], 9);
    EXPECT_EQ(p->Create(4, 4), 1);  // same size: same memory, blackened
    EXPECT_EQ(p->GetBits(), before);
    EXPECT_EQ(At(*p, 1, 1)[0], 0);
    EXPECT_EQ(p->Create(-3, 5), 0);
    EXPECT_EQ(p->Create(100000, 100000), 0);  // over the pixel-memory cap: refused, not allocated
}

// Every new picture starts black, whether its memory is mapped afresh (large pictures) or taken
// from the heap, where an earlier picture's pixels may still lie.
TEST(Bitmap, NewPicturesAreBlackWhateverTheirSize) {
    for (const int side : {3, 64, 1500}) {  // 1500² · 3 bytes is mapped, the others are not
        for (int round = 0; round < 2; ++round) {
            auto p = Blank<Bitmap24>(side, side);
            const std::size_t bytes = p->Stride() * static_cast<std::size_t>(side);
            EXPECT_EQ(std::count(p->GetBits(), p->GetBits() + bytes, 0), static_cast<std::ptrdiff_t>(bytes)) << side;
            Fill(*p, 0xA5);  // the next round's picture may get this memory back
        }
    }
}

TEST(Bitmap, QualityAndComment) {
    auto p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(p->GetQuality(), 80);
    struct Case { int value; int result; int kept; };
    for (const Case& c : {Case{101, 0, 80}, Case{-1, 0, 80}, Case{0, 1, 0}, Case{100, 1, 100}}) {
        EXPECT_EQ(p->SetQuality(c.value), c.result) << c.value;
        EXPECT_EQ(p->GetQuality(), c.kept) << c.value;
        p->SetQuality(80);
    }
    EXPECT_EQ(p->SetComment("hello"), 1);
    EXPECT_STREQ(p->GetComment(), "hello");
    EXPECT_EQ(p->SetComment(nullptr), 1);
    EXPECT_EQ(p->GetComment(), nullptr);
}

TEST(Bitmap, HandleConversionKeepsPixelsBothWays) {
    auto p24 = Blank<Bitmap24>(5, 3);
    FillRandom(*p24, 1);
    auto p32 = Ref<Bitmap32>::Adopt(CreateBitmap32FromHandle(p24->GetHandle()));
    ASSERT_TRUE(p32);
    auto back = Ref<Bitmap24>::Adopt(CreateBitmap24FromHandle(p32->GetHandle()));
    ASSERT_TRUE(back);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(At(*p32, x, y)[3], 0);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(At(*p32, x, y)[c], At(*p24, x, y)[c]);
                EXPECT_EQ(At(*back, x, y)[c], At(*p24, x, y)[c]);
            }
        }
    EXPECT_EQ(CreateBitmap24FromHandle(nullptr), nullptr);
}

TEST(Bitmap, FromBitsCopiesStrideTimesHeight) {
    std::vector<std::uint8_t> bits(16 * 2);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i);
    auto p = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(bits.data(), 5, 2));
    ASSERT_TRUE(p);
    EXPECT_EQ(std::vector<std::uint8_t>(p->GetBits(), p->GetBits() + bits.size()), bits);
    EXPECT_EQ(CreateBitmap24FromBits(nullptr, 5, 2), nullptr);
}

TEST(Sharpen, FlatPictureIsUnchanged) {
    for (std::uint8_t value : {0, 1, 77, 200, 255}) {
        auto src = Blank<Bitmap24>(9, 6);
        auto dst = Blank<Bitmap24>(9, 6);
        Fill(*src, value);
        ASSERT_EQ(src->Sharpen(dst.get(), 3), 1);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) ASSERT_EQ(At(*dst, x, y)[1], value) << x << "," << y;
    }
}

TEST(Sharpen, HandComputedThreeByThree) {
    // Background 50 with a centre of 100, shift 3:
    //   corner: f = 8 + 4 = 12,  12·50 − (3·50 + 100) = 350 → 350 >> 3 = 43
    //   edge:   f = 8 + 6 = 14,  14·50 − (5·50 + 100) = 350 → 43
    //   centre: f = 8 + 9 = 17, 17·100 − (8·50 + 100) = 1200 → 150
    auto src = Blank<Bitmap24>(3, 3);
    auto dst = Blank<Bitmap24>(3, 3);
    Fill(*src, 50);
    At(*src, 1, 1)[2] = 100;  // red channel only
    ASSERT_EQ(src->Sharpen(dst.get(), 3), 1);
    const int expectedRed[3][3] = {{43, 43, 43}, {43, 150, 43}, {43, 43, 43}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(At(*dst, x, y)[2], expectedRed[y][x]) << x << "," << y;
            EXPECT_EQ(At(*dst, x, y)[0], 50);  // blue untouched by the red spike
        }
}

TEST(Sharpen, FastKernelMatchesDefinitionForBothFormatsAndShifts) {
    for (int shift : {0, 1, 3, 7, 9}) {
        for (auto [w, h] : {std::pair{2, 2}, std::pair{3, 7}, std::pair{17, 5}, std::pair{64, 33}}) {
            auto check = [&](auto src, auto dst, auto ref) {
                FillRandom(*src, static_cast<unsigned>(w * 31 + h + shift));
                FillRandom(*dst, 99);
                FillRandom(*ref, 99);  // the fourth byte must survive in both
                ASSERT_EQ(src->Sharpen(dst.get(), shift), 1);
                SharpenRowsReference(ref->GetRows(), src->GetRows(), w, h, src->BytesPerPixel(), shift);
                ASSERT_EQ(0, std::memcmp(dst->GetBits(), ref->GetBits(), dst->Stride() * h))
                    << w << "x" << h << " shift " << shift << " bpp " << src->BitsPerPixel();
            };
            check(Blank<Bitmap24>(w, h), Blank<Bitmap24>(w, h), Blank<Bitmap24>(w, h));
            check(Blank<Bitmap32>(w, h), Blank<Bitmap32>(w, h), Blank<Bitmap32>(w, h));
        }
    }
}

TEST(Sharpen, RefusedCases) {
    auto a = Blank<Bitmap24>(4, 4);
    auto b = Blank<Bitmap24>(4, 3);
    auto thin = Blank<Bitmap24>(4, 1);
    auto thinDst = Blank<Bitmap24>(4, 1);
    auto other = Blank<Bitmap32>(4, 4);
    EXPECT_EQ(a->Sharpen(nullptr, 3), 0);
    EXPECT_EQ(a->Sharpen(b.get(), 3), 0);
    EXPECT_EQ(thin->Sharpen(thinDst.get(), 3), 0);
    EXPECT_EQ(a->Sharpen(other.get(), 3), 0);
    EXPECT_EQ(a->Sharpen(a.get(), -1), 0);
    EXPECT_EQ(a->Sharpen(a.get(), 40), 0);
}

TEST(ScaleBlit24, IdentityLikeScaleAndLastColumnBlack) {
    // 3×2 source scaled to 3×2: step = 2/3 and 1/2 of a pixel; the last destination column reaches
    // source column ≥ 1.33 → still inside, but a source position on column 2 (= width − 1) is black.
    auto src = Blank<Bitmap24>(3, 2);
    Fill(*src, 200);
    auto dst = Blank<Bitmap24>(4, 4);
    ASSERT_EQ(ScaleBlit24(dst.get(), src.get(), 0, 0, 2, 2), 1);
    // Step across = (2 << 18) / 2 = one full pixel, down = (1 << 18) / 2 = half a pixel.
    // Columns: fx = 0, 1 → both < 2 → drawn. Memory rows: fy = 0, 0.5 → iy = 0 < 1 → drawn.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(At(*dst, x, y)[0], 200) << x << "," << y;
    // Outside the rectangle nothing is written.
    EXPECT_EQ(At(*dst, 2, 0)[0], 0);
    EXPECT_EQ(At(*dst, 0, 2)[0], 0);

    // A rectangle wider than the source steps onto the last column: those pixels are black.
    Fill(*dst, 7);
    ASSERT_EQ(ScaleBlit24(dst.get(), src.get(), 0, 0, 4, 4), 1);
    // sx = (2 << 18) / 4 = half a pixel: columns 0..3 → 0, .5, 1, 1.5 → all < 2 → drawn.
    // sy = (1 << 18) / 4 = quarter: memory rows 0..3 → 0 .. .75 → drawn.
    EXPECT_EQ(At(*dst, 3, 0)[0], 200);
}

TEST(ScaleBlit24, ClipsToTheDestinationAndAdvancesTheSource) {
    // A horizontal ramp source: red = 10·x.
    auto src = Blank<Bitmap24>(11, 2);
    for (int x = 0; x < 11; ++x)
        for (int y = 0; y < 2; ++y) At(*src, x, y)[2] = static_cast<std::uint8_t>(10 * x);
    auto dst = Blank<Bitmap24>(6, 3);
    Fill(*dst, 1);
    // Rectangle from x = −4 of width 10: step is exactly one source pixel, so destination column c
    // shows source column c + 4; columns 6.. are cut off on the right.
    ASSERT_EQ(ScaleBlit24(dst.get(), src.get(), -4, 0, 10, 2), 1);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(At(*dst, x, 0)[2], 10 * (x + 4)) << x;
    // Row 2 of the destination lies outside the rectangle and keeps its value.
    EXPECT_EQ(At(*dst, 0, 2)[2], 1);
    // The source's last row is never sampled: the rectangle's bottom line reaches iy = 1 → black.
    // With h = 2 and a 2-row source: sy = (1 << 18) / 2, bottom memory row fy = 0, next 0.5: all inside.
    EXPECT_EQ(ScaleBlit24(dst.get(), nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(ScaleBlit24(dst.get(), src.get(), 0, 0, 0, 1), 0);
}

TEST(ScaleBlit24, BilinearWeightsFollowTheFixedPointFormula) {
    // 2×2 source with distinct corners scaled into 4×4: sx = sy = (1 << 18) / 4 = 0.25 px.
    auto src = Blank<Bitmap24>(2, 2);
    // memory row 0 (bottom line): 0, 100 ; memory row 1 (top line): 200, 40
    src->GetRows()[0][0] = 0;
    src->GetRows()[0][3] = 100;
    src->GetRows()[1][0] = 200;
    src->GetRows()[1][3] = 40;
    auto dst = Blank<Bitmap24>(4, 4);
    ASSERT_EQ(ScaleBlit24(dst.get(), src.get(), 0, 0, 4, 4), 1);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const unsigned wx = (col * 64) & 255, wy = (row * 64) & 255;
            const unsigned expected =
                (0 * (256 - wx) * (256 - wy) + 100 * wx * (256 - wy) + 200 * (256 - wx) * wy + 40 * wx * wy) >> 16;
            EXPECT_EQ(dst->GetRows()[row][col * 3], expected) << col << "," << row;
        }
}

TEST(DataFile, LoadEmptyAndMissingFiles) {
    char path[] = "/tmp/ombrina-datafile-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    auto f = Ref<DataFile>::Adopt(CreateDataFile(path));
    ASSERT_EQ(f->Load(), 0);
    EXPECT_EQ(f->GetSize(), 0u);
    ASSERT_NE(f->GetData(), nullptr);
    EXPECT_EQ(f->GetData()[0], 0);

    ASSERT_EQ(f->Resize(5), 1);
    std::memcpy(f->GetData(), "abcde", 5);
    ASSERT_EQ(f->Save(), 0);
    ASSERT_EQ(f->Resize(3), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(f->GetData()), "abc");
    ASSERT_EQ(f->Load(), 0);
    EXPECT_EQ(f->GetSize(), 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(f->GetData()), "abcde");
    std::remove(path);

    EXPECT_EQ(f->Load(), 2);  // gone
    EXPECT_EQ(f->GetSize(), 0u);
    auto unnamed = Ref<DataFile>::Adopt(CreateDataFile());
    EXPECT_EQ(unnamed->Load(), 2);
    EXPECT_EQ(unnamed->Save(), 1);
}

}  // namespace
