// Taking over a reader's picture when memory runs out half-way: whatever Attach refuses stays the
// caller's, so that nothing is freed twice.
#include "files/picture_files_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The text whose copies fail as if memory had run out; null refuses nothing.
const char* volatile gRefusedText = nullptr;

}  // namespace

// Stands in for the C library's strdup in this test program, so that running out of memory while a
// comment is copied can be made to happen at will.
extern "C" char* strdup(const char* text) noexcept {
    const char* refused = gRefusedText;
    if (refused != nullptr && std::strcmp(text, refused) == 0) {
        errno = ENOMEM;
        return nullptr;
    }
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

namespace {

class RefusedCopies {
public:
    explicit RefusedCopies(const char* text) { gRefusedText = text; }
    ~RefusedCopies() { gRefusedText = nullptr; }
};

template <class Picture>
void CheckAttachKeepsTheOldPicture(Picture* made, int bitCount) {
    auto picture = Ref<Picture>::Adopt(made);
    ASSERT_EQ(picture->Create(3, 2), 1);
    ASSERT_EQ(picture->SetComment("old"), 1);
    const HBITMAP before = picture->GetHandle();

    HBITMAP section = CreateDibSection(MakeDibHeader(4, 5, bitCount));
    ASSERT_NE(section, nullptr);
    char comment[] = "a comment that cannot be copied";
    const DecodedPicture decoded{section, section->bits, section->header, comment};
    {
        RefusedCopies refusal(comment);
        EXPECT_EQ(picture->Attach(decoded), 0) << bitCount;
    }
    // Refused: the section is still the caller's, and the picture is what it was.
    EXPECT_EQ(picture->GetHandle(), before) << bitCount;
    EXPECT_EQ(picture->Width(), 3) << bitCount;
    EXPECT_STREQ(picture->GetComment(), "old") << bitCount;

    // Accepted once memory is there again.
    EXPECT_EQ(picture->Attach(decoded), 1) << bitCount;
    EXPECT_EQ(picture->GetHandle(), section) << bitCount;
    EXPECT_EQ(picture->Height(), 5) << bitCount;
    EXPECT_STREQ(picture->GetComment(), comment) << bitCount;
}

TEST(Attach, ACommentThatCannotBeCopiedLeavesTheSectionWithTheCaller) {
    CheckAttachKeepsTheOldPicture(CreateBitmap24(), 24);
    CheckAttachKeepsTheOldPicture(CreateBitmap32(), 32);
}

TEST(Attach, LoadingWhenTheCommentCannotBeCopiedFailsWithOutOfMemoryAndFreesOnce) {
    picture_files_test::TempFolder folder;
    const std::string path = folder.Path("commented.jpg");
    const char* comment = "this comment finds no memory";
    {
        auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
        ASSERT_EQ(picture->Create(16, 8), 1);
        ASSERT_EQ(picture->SetComment(comment), 1);
        picture->SetFileName(path.c_str());
        ASSERT_EQ(picture->Save(), 0);
    }
    auto p24 = Ref<Bitmap24>::Adopt(CreateBitmap24());
    auto p32 = Ref<Bitmap32>::Adopt(CreateBitmap32());
    p24->SetFileName(path.c_str());
    p32->SetFileName(path.c_str());
    {
        RefusedCopies refusal(comment);
        EXPECT_EQ(p24->Load(), 8);
        EXPECT_EQ(p32->Load(), 8);
        EXPECT_EQ(CreateBitmap24FromFile(path.c_str()), nullptr);
    }
    // A failed load leaves the picture empty; releasing it frees nothing a second time.
    EXPECT_EQ(p24->GetHandle(), nullptr);
    EXPECT_EQ(p24->Width(), 0);
    EXPECT_EQ(p32->GetHandle(), nullptr);
    EXPECT_EQ(p24->Load(), 0);
    EXPECT_STREQ(p24->GetComment(), comment);
}

}  // namespace
