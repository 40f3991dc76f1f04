// Malformed and hostile picture files, generated here: each must give its error (or a sound picture)
// within a second, with no crash, hang, leak or read outside the data (run under ASan/UBSan too).
#include "picture/bitmap.h"
#include "files/bmp_file.h"
#include "files/jpeg_reader.h"
#include "files/picture_files_corpus.h"
#include "files/picture_files_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

using namespace picture_files_test;

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(1);
// Random damage may turn a header into a sound request for up to 1 GiB of pixels, which takes a few
// hundred milliseconds just to clear; the limit still catches a hang.
constexpr auto kDamagedTimeLimit = std::chrono::seconds(3);

// Loads `bytes` through the named file into both picture classes; checks the result and the state.
template <class Picture>
void CheckLoad(const std::string& path, const CorpusEntry& entry) {
    auto picture = Ref<Picture>::Adopt(new Picture());
    picture->SetFileName(path.c_str());
    const auto start = std::chrono::steady_clock::now();
    const int result = picture->Load();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, kTimeLimit) << entry.name;
    if (entry.expected != kAnyResult) {
        EXPECT_EQ(result, entry.expected) << entry.name;
    }
    if (result == 0) {
        EXPECT_GT(picture->Width(), 0) << entry.name;
        EXPECT_NE(picture->GetBits(), nullptr) << entry.name;
    } else {
        EXPECT_EQ(picture->GetHandle(), nullptr) << entry.name;
        EXPECT_EQ(picture->Width(), 0) << entry.name;
    }
}

void CheckCorpus(const std::vector<CorpusEntry>& corpus, const char* extension) {
    TempFolder folder;
    const std::string path = folder.Path(std::string("malformed") + extension);
    ASSERT_FALSE(corpus.empty());
    for (const CorpusEntry& entry : corpus) {
        ASSERT_TRUE(WriteBytes(path, entry.bytes));
        CheckLoad<Bitmap24>(path, entry);
        CheckLoad<Bitmap32>(path, entry);
    }
}

TEST(MalformedFiles, BmpCorpus) { CheckCorpus(MalformedBmpCorpus(), ".bmp"); }

TEST(MalformedFiles, JpegCorpus) { CheckCorpus(MalformedJpegCorpus(), ".jpg"); }

TEST(MalformedFiles, JpegCorpusFromMemory) {
    for (const CorpusEntry& entry : MalformedJpegCorpus()) {
        const auto start = std::chrono::steady_clock::now();
        Bitmap24* picture = CreateBitmap24FromJpeg(entry.bytes.data(), static_cast<std::uint32_t>(entry.bytes.size()));
        EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeLimit) << entry.name;
        if (entry.expected != kAnyResult) {
            EXPECT_EQ(picture != nullptr, entry.expected == 0) << entry.name;
        }
        if (picture != nullptr) picture->Release();
    }
    EXPECT_EQ(CreateBitmap24FromJpeg(nullptr, 100), nullptr);
}

TEST(MalformedFiles, LargestCommentIsReadWhole) {
    const std::vector<std::uint8_t> jpeg = InsertComment(MakeJpeg(16, 16, 80), std::string(65533, 'c'));
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromJpeg(jpeg.data(), static_cast<std::uint32_t>(jpeg.size())));
    ASSERT_TRUE(picture);
    ASSERT_NE(picture->GetComment(), nullptr);
    EXPECT_EQ(std::string(picture->GetComment()), std::string(65533, 'c'));
}

// Random damage to valid files: any result is fine as long as it comes safely and quickly.
TEST(MalformedFiles, RandomlyDamagedFiles) {
    BmpRecipe rle;
    rle.width = 13;
    rle.height = 9;
    rle.bitCount = 8;
    rle.compression = BI_RLE8;
    rle.colourCount = 4;
    rle.palette = {1, 2, 3, 4};
    rle.pixels = {5, 1, 0, 3, 1, 2, 3, 0, 0, 0, 2, 3, 2, 9, 2, 0, 0, 0, 1};
    BmpRecipe fields;
    fields.width = 11;
    fields.height = -7;
    fields.bitCount = 16;
    fields.compression = BI_BITFIELDS;
    fields.masks = {0xF800, 0x07E0, 0x001F};
    fields.pixels.assign(24 * 7, 0x3C);
    const std::vector<std::pair<std::vector<std::uint8_t>, bool>> seeds = {
        {BuildBmp(rle), false}, {BuildBmp(fields), false}, {MakeJpeg(40, 24, 75, "text"), true},
        {MakeManyScanJpeg(24, 16, 60), true}, {MakeGreyJpeg(20, 20), true}};
    std::mt19937 rng(20240601);
    for (const auto& [seed, isJpeg] : seeds) {
        for (int round = 0; round < 150; ++round) {
            std::vector<std::uint8_t> bytes = seed;
            const int damage = 1 + static_cast<int>(rng() % 6);
            for (int i = 0; i < damage; ++i) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
            if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
            const auto start = std::chrono::steady_clock::now();
            HBITMAP section = nullptr;
            DecodedPicture record{};
            if (isJpeg) {
                if (ReadJpegMemory(bytes.data(), bytes.size(), 24, &record) == 0) {
                    DeleteDibSection(record.handle);
                    std::free(record.comment);
                }
            } else if (DecodeBmp(bytes.data(), bytes.size(), 32, section) == 0) {
                DeleteDibSection(section);
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, kDamagedTimeLimit) << "round " << round;
        }
    }
}

}  // namespace

namespace {

// Inputs the fuzzers found, kept as they were found.
TEST(MalformedFiles, FuzzerFindings) {
    struct Case { const char* file; int result; };
    // A run-length picture of 16 million lines whose data ends after a few hundred: it used to be
    // allocated (and cleared) in full before the data was found short.
    for (const Case& c : {Case{"bmp_rle8_tall_picture_short_data.bmp", 13}}) {
        const std::string path = std::string(OMBRINA_TEST_DATA_DIR) + "/" + c.file;
        ASSERT_FALSE(ReadBytes(path).empty()) << path;
        CheckLoad<Bitmap24>(path, CorpusEntry{c.file, {}, c.result});
        CheckLoad<Bitmap32>(path, CorpusEntry{c.file, {}, c.result});
    }
}

}  // namespace
