// Hostile JPEG data: data cut short and closed with an end marker, a few bytes claiming a huge
// picture, and progressive files with more scans than their picture's size can need. Each must be
// refused with "decoding failed" (1), from a file and from memory, while genuine pictures that are
// merely very flat or very small still load.
#include "picture/bitmap.h"
#include "files/jpeg_limits.h"
#include "files/jpeg_reader.h"
#include "files/picture_files_corpus.h"
#include "files/picture_files_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace picture_files_test;

namespace {

// Loads `bytes` from a file and from memory; returns the file's result after checking that the
// memory reader agrees and that a refusal leaves no picture.
int LoadBoth(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    EXPECT_TRUE(WriteBytes(path, bytes));
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    picture->SetFileName(path.c_str());
    const int result = picture->Load();
    if (result != 0) {
        EXPECT_EQ(picture->GetHandle(), nullptr);
    }
    DecodedPicture record{};
    const int fromMemory = ReadJpegMemory(bytes.data(), bytes.size(), 24, &record);
    EXPECT_EQ(fromMemory, result);
    if (fromMemory == 0) {
        DeleteDibSection(record.handle);
        std::free(record.comment);
    }
    return result;
}

TEST(HostileJpeg, DataCutShortAndClosedWithAnEndMarkerIsRefused) {
    TempFolder folder;
    const std::string path = folder.Path("closed.jpg");
    struct Source { const char* name; std::vector<std::uint8_t> jpeg; };
    for (const Source& source : {Source{"baseline", MakeJpeg(96, 64, 85)}, Source{"progressive", MakeManyScanJpeg(256, 192, 12)}}) {
        const std::vector<ByteRange> scans = ScanData(source.jpeg);
        ASSERT_FALSE(scans.empty());
        // Cuts inside each scan's coded data, short of its last bytes: those may be padding, and a
        // progressive file cut between two scans is a complete picture of less detail.
        int cuts = 0;
        for (const ByteRange& scan : scans) {
            for (std::size_t length = scan.begin; length + 16 < scan.end; length += 7, ++cuts) {
                SCOPED_TRACE(std::string(source.name) + " cut at " + std::to_string(length));
                EXPECT_EQ(LoadBoth(CutAndClosed(source.jpeg, length), path), 1);
            }
        }
        EXPECT_GT(cuts, 20) << source.name;
    }
}

TEST(HostileJpeg, FewBytesClaimingAHugePictureAreRefused) {
    TempFolder folder;
    const std::string path = folder.Path("claim.jpg");
    struct Case { const char* name; std::vector<std::uint8_t> jpeg; };
    const std::vector<std::uint8_t> baseline = WithClaimedSize(MakeJpeg(16, 16, 80), 16384, 16384);
    const std::vector<std::uint8_t> progressive = WithClaimedSize(MakeManyScanJpeg(16, 16, 40), 16384, 16384);
    ASSERT_FALSE(baseline.empty());
    ASSERT_FALSE(progressive.empty());
    for (const Case& c : {Case{"baseline", baseline}, Case{"progressive", progressive},
                          Case{"baseline closed", CutAndClosed(baseline, baseline.size() - 2)},
                          Case{"progressive closed", CutAndClosed(progressive, progressive.size() - 2)},
                          Case{"baseline 4000 x 3000", WithClaimedSize(MakeJpeg(16, 16, 80), 4000, 3000)},
                          // Arithmetic coding could hold any flat picture in a few bytes.
                          Case{"arithmetic", MakeArithmeticJpeg(64, 48)}}) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.jpeg.size(), 20000u);
        EXPECT_EQ(LoadBoth(c.jpeg, path), 1);
    }
}

// Reads `jpeg` with 256 MiB of address space to spare and exits with the reader's result.
[[maybe_unused]] [[noreturn]] void ReadUnderAddressLimit(const std::vector<std::uint8_t>& jpeg) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (rlim_t{256} << 20);
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(100);
    DecodedPicture record{};
    std::_Exit(ReadJpegMemory(jpeg.data(), jpeg.size(), 24, &record));
}

// The claimed picture (768 MiB of pixels, 1.5 GiB of coefficients when progressive) must be refused
// from its header: under an address-space limit far below it, the answer is still "cut short", not
// "out of memory".
TEST(HostileJpegDeathTest, HugeClaimIsRefusedBeforeThePictureIsAllocated) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
    const std::vector<std::uint8_t> claims[] = {WithClaimedSize(MakeJpeg(16, 16, 80), 16384, 16384),
                                                WithClaimedSize(MakeManyScanJpeg(16, 16, 40), 16384, 16384)};
    for (const auto& jpeg : claims) {
        EXPECT_EXIT(ReadUnderAddressLimit(jpeg), ::testing::ExitedWithCode(1), "");
    }
#endif
}

TEST(HostileJpeg, FlatPicturesAtTheLowestQualityStillLoad) {
    if (!ToolAvailable("cjpeg")) GTEST_SKIP() << "libjpeg-turbo-progs are not installed";
    TempFolder folder;
    const std::string ppm = folder.Path("flat.ppm");
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n4000 3000\n255\n";
        const std::string line(4000 * 3, static_cast<char>(0x80));
        for (int y = 0; y < 3000; ++y) out << line;
    }
    for (const char* options : {"", "-optimize", "-progressive", "-grayscale -optimize", "-sample 1x1 -optimize"}) {
        SCOPED_TRACE(options);
        const std::string jpeg = folder.Path("flat.jpg");
        ASSERT_TRUE(RunCommand(std::string("cjpeg -quality 1 ") + options + " -outfile " + Quoted(jpeg) + " " + Quoted(ppm) + " 2>/dev/null"));
        const std::vector<std::uint8_t> bytes = ReadBytes(jpeg);
        EXPECT_LT(bytes.size(), 200000u);
        EXPECT_EQ(LoadBoth(bytes, jpeg), 0);
    }
}

// The script of MakeManyScanJpeg: the DC of all three components (4:2:0) in one scan, then scans of
// the first component alone. The scans a picture may have follow from the visits its blocks allow.
int ScansAllowed(int width, int height) {
    const std::uint64_t luma = std::uint64_t((width + 7) / 8) * ((height + 7) / 8);
    const std::uint64_t chroma = std::uint64_t((width + 15) / 16) * ((height + 15) / 16);
    const std::uint64_t all = luma + 2 * chroma;
    const std::uint64_t budget = std::max<std::uint64_t>(kJpegVisitFloor, kJpegVisitsPerBlock * all);
    if (budget < all) return 0;
    return std::min<int>(kMaxJpegScans, 1 + static_cast<int>((budget - all) / luma));
}

TEST(HostileJpeg, ScansAreBoundedByWhatThePictureSizeCanNeed) {
    TempFolder folder;
    const std::string path = folder.Path("scans.jpg");
    struct Size { int width, height; };
    // A small picture meets the fixed cap, a middle one the floor of visits, a large one its size.
    for (const Size& size : {Size{64, 48}, Size{1024, 512}, Size{2048, 2048}}) {
        const int allowed = ScansAllowed(size.width, size.height);
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", " + std::to_string(allowed) + " scans");
        ASSERT_GT(allowed, 10);  // libjpeg's own script needs ten
        EXPECT_EQ(LoadBoth(MakeManyScanJpeg(size.width, size.height, allowed), path), 0);
        EXPECT_EQ(LoadBoth(MakeManyScanJpeg(size.width, size.height, allowed + 1), path), 1);
    }
    EXPECT_EQ(ScansAllowed(2048, 2048), 23);
}

}  // namespace
