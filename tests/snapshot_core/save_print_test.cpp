// Save names, saving that keeps the old file on failure, and the print placement.
#include "layout_rules.h"
#include "print_placement.h"
#include "save_name.h"
#include "test_pictures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace snapshot {
namespace {

TEST(SaveName, TheFiltersExtensionIsAddedUnlessThereInAnyCase) {
    struct Case {
        const char* name;
        int filter;
        const char* expected;
    };
    // Only the text after the last dot of the last path part counts, compared without regard to
    // case. The JPEG filter accepts .jpg and .jpeg, and the bitmap filter accepts .bmp. A trailing
    // dot, a dot in a folder name, or an extension such as .bmpx does not count, so the filter's
    // extension is appended.
    const Case cases[] = {
        {"x.png", kSaveFilterJpeg, "x.png.jpg"},
        {"x.JPEG", kSaveFilterJpeg, "x.JPEG"},
        {"x.jpeg", kSaveFilterJpeg, "x.jpeg"},
        {"x.Jpg", kSaveFilterJpeg, "x.Jpg"},
        {"x", kSaveFilterJpeg, "x.jpg"},
        {"x.bmp", kSaveFilterJpeg, "x.bmp.jpg"},
        {"x.jpg.", kSaveFilterJpeg, "x.jpg..jpg"},
        {"/photos.jpg/view", kSaveFilterJpeg, "/photos.jpg/view.jpg"},
        {"x.BMP", kSaveFilterBmp, "x.BMP"},
        {"x.jpg", kSaveFilterBmp, "x.jpg.bmp"},
        {"x", kSaveFilterBmp, "x.bmp"},
        {"x.bmpx", kSaveFilterBmp, "x.bmpx.bmp"},
        {"x", 0, "x.bmp"},  // anything but the JPEG filter saves a bitmap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveNameWithExtension(c.name, c.filter), c.expected);
    }
}

TEST(SaveName, TheOfferedNameIsTheSourcesBaseName) {
    struct Case {
        const char* source;
        const char* base;
    };
    // The base name is what follows the last slash or backslash, up to its last dot. A name whose
    // only dot is its first character keeps it, and an empty path gives an empty name.
    const Case cases[] = {
        {"/home/u/写真/撮影.jpg", "撮影"}, {"C:\\pics\\p.x.jpg", "p.x"}, {"noext", "noext"},
        {".hidden", ".hidden"},           {"", ""},                      {"/dir.d/file", "file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(SourceBaseName(c.source), c.base);
    }
    // DefaultSaveName adds a fixed suffix to the base name, and percent signs pass through as
    // text. A 400-character base is shortened so that the whole offered name is 258 characters.
    EXPECT_EQ(DefaultSaveName("/home/u/撮影.jpg"), QString::fromUtf8("撮影のスナップ"));
    EXPECT_EQ(DefaultSaveName("50%s.jpg"), QString::fromUtf8("50%sのスナップ"));
    EXPECT_EQ(DefaultSaveName(std::string(400, 'a') + ".jpg").size(), 258);
}

TEST(SaveName, TheLoadingNoteAndThePrintJobNameTheFileWithoutFolder) {
    // Both texts use the file name after the last separator of either kind, and text such as %s%d
    // stays literal.
    EXPECT_EQ(LoadingNoteText("/home/u/写真/撮影.jpg"), QString::fromUtf8("\"撮影.jpg\"を読み込んでいます..."));
    EXPECT_EQ(PrintDocumentName("C:\\pics\\pano.jpg"), QString::fromUtf8("pano.jpg - パノラマ印刷"));
    EXPECT_EQ(PrintDocumentName("%s%d"), QString::fromUtf8("%s%d - パノラマ印刷"));
}

// Reads a whole file as raw bytes so it can be compared with what was written before.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each test gets an empty temporary folder that is removed afterwards; Path joins a file name onto
// it.
class SavePicture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    std::string Path(const std::string& name) const { return folder_.path().toStdString() + "/" + name; }
    QTemporaryDir folder_;
};

// A return of 0 means success. Each file, including the upper-case b.JPEG, must read back at 64 ×
// 32, and saving also leaves the picture's quality at kSavedJpegQuality.
TEST_F(SavePicture, WritesJpegAndBitmapFilesThatReadBack) {
    Ref<Bitmap24> picture = snapshot_test::TwoColourPicture(64, 32, 32, {0, 0, 255}, {255, 0, 0});
    for (const char* name : {"a.jpg", "b.JPEG", "c.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(SaveSnapshotPicture(*picture, Path(name)), 0);
        Ref<Bitmap24> read = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(Path(name).c_str()));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Width(), 64);
        EXPECT_EQ(read->Height(), 32);
    }
    EXPECT_EQ(picture->GetQuality(), kSavedJpegQuality);
}

// A nonzero return means failure, and the file already at the path must still hold its earlier
// bytes.
TEST_F(SavePicture, AFailedSaveKeepsTheOldFile) {
    const std::string path = Path("old.bmp");
    {
        std::ofstream out(path, std::ios::binary);
        out << "the old picture";
    }
    Ref<Bitmap24> empty = Ref<Bitmap24>::Adopt(CreateBitmap24());  // no pixels: cannot be written
    EXPECT_NE(SaveSnapshotPicture(*empty, path), 0);
    EXPECT_EQ(FileBytes(path), "the old picture");
}

// With the folder, the slash and .bmp, the full path is 305 characters long. The save fails and
// leaves no file at all in the folder, and an empty path fails too.
TEST_F(SavePicture, ANameTooLongForThePictureIsRefusedInsteadOfCut) {
    Ref<Bitmap24> picture = snapshot_test::TwoColourPicture(8, 8, 4, {0, 0, 0}, {9, 9, 9});
    const std::string longName = std::string(300 - folder_.path().size(), 'n') + ".bmp";
    EXPECT_NE(SaveSnapshotPicture(*picture, Path(longName)), 0);
    EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(SaveSnapshotPicture(*picture, ""), 0);
}

TEST(PrintPlacement, StretchesToThePrinterAndSubtractsItsOffset) {
    LayoutSettings layout = DefaultLayout();
    layout.pictureX = 10000;
    layout.pictureY = 20000;
    struct Case {
        int dpiX, dpiY, offsetX, offsetY;
        DeviceRect expected;
    };
    // Positions are micrometres at the printer's dpi, cut to whole dots before the offset is
    // subtracted: 20000 µm at 720 dpi is 566.9, giving 566 − 20 = 546. Sizes are the given 3543 ×
    // 2362 scaled by dpi / 300 and rounded, so 3543 × 360 / 300 = 4251.6 gives 4252.
    const Case cases[] = {
        {600, 600, 50, 60, {186, 412, 7086, 4724}},
        {300, 300, 0, 0, {118, 236, 3543, 2362}},
        {360, 720, 10, 20, {131, 546, 4252, 5669}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpiX);
        EXPECT_EQ(PrintPlacement(layout, 3543, 2362, c.dpiX, c.dpiY, c.offsetX, c.offsetY), c.expected);
    }
}

// Changing paperIndex and orientation changes both codes, and an index of 77 gives the default's
// paper code 8 again.
TEST(PrintPlacement, PaperAndOrientationCodes) {
    LayoutSettings layout = DefaultLayout();
    EXPECT_EQ(PrintPaperCode(layout), 8);
    EXPECT_EQ(PrintOrientationCode(layout), 2);
    layout.paperIndex = 5;
    layout.orientation = 1;
    EXPECT_EQ(PrintPaperCode(layout), 88);
    EXPECT_EQ(PrintOrientationCode(layout), 1);
    layout.paperIndex = 77;
    EXPECT_EQ(PrintPaperCode(layout), 8);
}

}  // namespace
}  // namespace snapshot
