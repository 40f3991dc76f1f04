// Choosing the reader and writer by extension, and the outside codec plugin behind every other name.
#include "picture/bitmap.h"
#include "dynamic_library.h"
#include "files/outside_codec.h"
#include "files/picture_file_type.h"
#include "files/picture_files_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace picture_files_test;

namespace {

// The extension is the text after the last dot of the whole path, matched without regard to case;
// a dot that sits in a folder name, a trailing dot, a further suffix, an empty name or a null name
// all give kOther. Bytes before that dot, even lead bytes of multibyte names, do not change the
// result.
TEST(PictureFileType, ExtensionTable) {
    struct Case { const char* name; PictureFileType type; };
    const Case cases[] = {
        {"PICTURE.Jpe", PictureFileType::kJpeg},
        {"a.b.JPEG", PictureFileType::kJpeg},
        {"x.jpg", PictureFileType::kJpeg},
        {"/photos/2024.summer/x.JpG", PictureFileType::kJpeg},
        {"view.BMP", PictureFileType::kBmp},
        {"photo.bmp.png", PictureFileType::kOther},
        {"photo.jpeg.bak", PictureFileType::kOther},
        {"noextension", PictureFileType::kOther},
        {"/photos.jpg/noextension", PictureFileType::kOther},  // the last dot is in the folder
        {"x.jpgx", PictureFileType::kOther},
        {"x.", PictureFileType::kOther},
        {"", PictureFileType::kOther},
        {nullptr, PictureFileType::kOther},
        // Multibyte names: UTF-8, and Shift-JIS whose second bytes may look like ASCII letters.
        {"\xE5\x86\x99\xE7\x9C\x9F.JPG", PictureFileType::kJpeg},
        {"\x8E\xCA\x90\x5E.bmp", PictureFileType::kBmp},
        {"\xE0\x40.jpe", PictureFileType::kJpeg},  // 0xE0 would start a three-byte UTF-8 sequence
        {"\x83\x4A\x83\x81\x83\x89", PictureFileType::kOther},
    };
    // A null name is printed as "(null)" because streaming a null char pointer into the failure
    // message is undefined.
    for (const Case& c : cases) EXPECT_EQ(PictureFileTypeOf(c.name), c.type) << (c.name ? c.name : "(null)");
}

// The plugin is built into the folder of the test program, as it is installed beside each deliverable.
std::string PluginPath() {
    // An address inside the test program is passed so that the folder found is the test program's,
    // which is where the plugin is built.
    return ModuleFolder(reinterpret_cast<const void*>(&PluginPath)) + "/" + kOutsideCodecLibraryName;
}

// Binds the plugin by its full path; every test leaves the binding as it found it.
class OutsideCodecFiles : public ::testing::Test {
protected:
    // Binding by full path makes each test use the plugin built beside the test program.
    void SetUp() override { ASSERT_TRUE(BindOutsideCodec(PluginPath())) << PluginPath(); }
    // The result is ignored here; TheEngineFindsThePluginBesideItself shows that binding by the
    // bare library name succeeds.
    void TearDown() override { BindOutsideCodec(kOutsideCodecLibraryName); }
    TempFolder folder;
};

TEST_F(OutsideCodecFiles, TheEngineFindsThePluginBesideItself) {
    // Unbinding first means the bare-name bind below must find the library again rather than keep
    // the full-path binding made in SetUp.
    UnbindOutsideCodec();
    ASSERT_TRUE(BindOutsideCodec(kOutsideCodecLibraryName));
    const OutsideCodecEntries& entries = OutsideCodec();
    EXPECT_NE(entries.saveBitmapAsFile, nullptr);
    EXPECT_NE(entries.loadBitmapFromFile, nullptr);
    EXPECT_NE(entries.loadBitmapFromFile32, nullptr);
    EXPECT_NE(entries.loadBitmapFromStream, nullptr);
    EXPECT_NE(entries.loadBitmapFromStream32, nullptr);
}

// With the plugin unbound, every path for a name other than BMP or JPEG answers -1 or null, and a
// failed load leaves no handle and a width of 0.
TEST_F(OutsideCodecFiles, WithoutThePluginOtherFormatsAnswerMinusOne) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(picture->Create(6, 4), 1);
    const std::string png = folder.Path("picture.png");
    picture->SetFileName(png.c_str());
    ASSERT_EQ(picture->Save(), 0);  // bound: written

    UnbindOutsideCodec();
    EXPECT_EQ(picture->Save(), -1);
    for (const std::string& name : {png, folder.Path("noextension")}) {
        picture->SetFileName(name.c_str());
        EXPECT_EQ(picture->Load(), -1) << name;
        EXPECT_EQ(picture->GetHandle(), nullptr);
        EXPECT_EQ(picture->Width(), 0);
    }
    auto p32 = Ref<Bitmap32>::Adopt(CreateBitmap32());
    p32->SetFileName(png.c_str());
    EXPECT_EQ(p32->Load(), -1);
    EXPECT_EQ(CreateBitmap24FromFile(png.c_str()), nullptr);
    // The reader always returns zero bytes, so the stream creators can only give null here.
    PictureStream stream{nullptr, [](void*, void*, std::size_t) -> long long { return 0; }};
    EXPECT_EQ(CreateBitmap24FromStream(&stream), nullptr);
    EXPECT_EQ(CreateBitmap32FromStream(&stream), nullptr);
    // BMP and JPEG do not need it.
    auto bmp = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(bmp->Create(3, 3), 1);
    bmp->SetFileName(folder.Path("x.bmp").c_str());
    EXPECT_EQ(bmp->Save(), 0);
    bmp->SetFileName(folder.Path("x.jpg").c_str());
    EXPECT_EQ(bmp->Save(), 0);
    EXPECT_EQ(bmp->Load(), 0);
}

TEST_F(OutsideCodecFiles, PngRoundTripsFor24And32Bits) {
    const std::string path = folder.Path("round.PNG");
    auto p24 = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(p24->Create(23, 9), 1);
    PaintRandom(*p24, 4);
    p24->SetFileName(path.c_str());
    ASSERT_EQ(p24->Save(), 0);
    auto back24 = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(path.c_str()));
    ASSERT_TRUE(back24);
    // The last argument gives the bytes compared per pixel: three for the 24-bit class and four
    // below, where alpha is included.
    EXPECT_EQ(CountDifferences(*p24, *back24, 3), 0);
    // A picture without alpha comes into the 32-bit class opaque.
    auto opaque = Ref<Bitmap32>::Adopt(CreateBitmap32FromFile(path.c_str()));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(CountDifferences(*p24, *opaque, 3), 0);
    EXPECT_EQ(PixelAt(*opaque, 5, 5)[3], 255);

    auto p32 = Ref<Bitmap32>::Adopt(CreateBitmap32());
    ASSERT_EQ(p32->Create(23, 9), 1);
    PaintRandom(*p32, 5);
    p32->SetFileName(path.c_str());
    ASSERT_EQ(p32->Save(), 0);
    auto back32 = Ref<Bitmap32>::Adopt(CreateBitmap32FromFile(path.c_str()));
    ASSERT_TRUE(back32);
    EXPECT_EQ(CountDifferences(*p32, *back32, 4), 0) << "the fourth byte travels as alpha";

    // The check runs only when the convert tool is installed; -alpha off drops the fourth byte so
    // the PPM holds the three colour bytes.
    if (ToolAvailable("convert")) {
        // An independent reader sees the same colours.
        const std::string ppm = folder.Path("png.ppm");
        ASSERT_TRUE(RunCommand("convert " + Quoted(path) + " -alpha off " + Quoted(ppm)));
        Pnm pnm;
        ASSERT_TRUE(ReadPnm(ppm, pnm));
        EXPECT_EQ(CountDifferences(*p32, pnm), 0);
    }

    // The stream entry reads the same bytes.
    struct Memory { std::vector<std::uint8_t> bytes; std::size_t at = 0; } memory{ReadBytes(path)};
    // Each call copies at most what remains and advances the position, so once the data is used up
    // it returns 0.
    PictureStream stream{&memory, [](void* context, void* buffer, std::size_t size) -> long long {
                             auto* m = static_cast<Memory*>(context);
                             const std::size_t n = std::min(size, m->bytes.size() - m->at);
                             std::memcpy(buffer, m->bytes.data() + m->at, n);
                             m->at += n;
                             return static_cast<long long>(n);
                         }};
    auto streamed = Ref<Bitmap32>::Adopt(CreateBitmap32FromStream(&stream));
    ASSERT_TRUE(streamed);
    EXPECT_EQ(CountDifferences(*p32, *streamed, 4), 0);
}

// Any truncated PNG must be refused with 13 and leave no picture behind.
TEST_F(OutsideCodecFiles, PluginRefusesWhatItCannotRead) {
    const std::string path = folder.Path("broken.png");
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(picture->Create(40, 30), 1);
    PaintRandom(*picture, 9);
    picture->SetFileName(path.c_str());
    ASSERT_EQ(picture->Save(), 0);
    const std::vector<std::uint8_t> whole = ReadBytes(path);
    // Lengths 0 and 7 end inside the eight-byte PNG signature, 8 holds only the signature, and the
    // rest cut the file at points further in, up to one byte short of its end.
    for (std::size_t length : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{40}, whole.size() / 2, whole.size() - 1}) {
        ASSERT_TRUE(WriteBytes(path, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length))));
        EXPECT_EQ(picture->Load(), 13) << length;
        EXPECT_EQ(picture->GetHandle(), nullptr);
    }
    // The tiff name is handled by the plugin, and the picture is created again because the failed
    // loads above left it without a handle.
    picture->SetFileName(folder.Path("unknown.tiff").c_str());
    ASSERT_EQ(picture->Create(2, 2), 1);
    EXPECT_NE(picture->Save(), 0) << "only PNG is written";
}

}  // namespace
