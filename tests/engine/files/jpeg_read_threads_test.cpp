// Large JPEGs read with a second thread faulting in the picture's memory: the same pixels, comment
// and refusals as a read on one thread.
#include "files/picture_files_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

using namespace picture_files_test;

namespace {

template <class Picture>
Ref<Picture> Read(const std::string& path, int threads, int expectedResult) {
    auto p = Ref<Picture>::Adopt(new Picture());
    p->SetFileName(path.c_str());
    EXPECT_EQ(threads == 0 ? p->Load() : p->LoadWithThreads(threads), expectedResult) << threads;
    return p;
}

TEST(JpegReadThreads, AWarmedReadGivesThePixelsAndCommentOfAPlainOne) {
    TempFolder folder;
    auto photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(photo->Create(1700, 1100), 1);  // pixel memory well above what is mapped as pages
    PaintPhotoLike(*photo, 11);
    photo->SetComment("warm pages");
    const std::string path = folder.Path("large.jpg"), cut = folder.Path("cut.jpg");
    photo->SetFileName(path.c_str());
    ASSERT_EQ(photo->Save(), 0);
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    bytes.resize(bytes.size() * 2 / 3);
    ASSERT_TRUE(WriteBytes(cut, bytes));

    auto plain = Read<Bitmap24>(path, 0, 0);
    auto plain32 = Read<Bitmap32>(path, 0, 0);
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        auto warmed = Read<Bitmap24>(path, threads, 0);
        EXPECT_EQ(CountDifferences(*warmed, *plain, 3), 0);
        ASSERT_NE(warmed->GetComment(), nullptr);
        EXPECT_STREQ(warmed->GetComment(), "warm pages");
        EXPECT_EQ(CountDifferences(*Read<Bitmap32>(path, threads, 0), *plain32, 4), 0);
        // A damaged file is refused as before; its half-filled memory goes only after the warmer.
        auto refused = Read<Bitmap24>(cut, threads, 1);
        EXPECT_EQ(refused->Width(), 0);
    }
}

}  // namespace
