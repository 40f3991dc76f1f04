// Every kind of file object read and written through its name: names of any length, names that are
// symbolic links, disks that fill up, and names of things that are not regular files.
#include "dynamic_library.h"
#include "files/data_file.h"
#include "files/outside_codec.h"
#include "files/picture_files_support.h"
#include "picture/bitmap.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace picture_files_test;

namespace {

// How to make one kind of file object, empty or holding something worth saving.
struct Kind {
    const char* label;
    const char* extension;
    Ref<FileObject> (*make)(bool withContent);
};

template <class Picture>
Ref<FileObject> MakePicture(Picture* picture, bool withContent) {
    if (picture != nullptr && withContent) {
        EXPECT_EQ(picture->Create(200, 150), 1);
        PaintPhotoLike(*picture, 5);
        EXPECT_EQ(picture->SetComment("kept"), 1);
    }
    return Ref<FileObject>::Adopt(picture);
}

Ref<FileObject> MakeBitmap24(bool withContent) { return MakePicture(CreateBitmap24(), withContent); }
Ref<FileObject> MakeBitmap32(bool withContent) { return MakePicture(CreateBitmap32(), withContent); }

Ref<FileObject> MakeXml(bool withContent) {
    XmlDocument* document = CreateXmlDocument();
    if (document != nullptr && withContent) {
        EXPECT_EQ(document->CreateRoot("RoundLensProfile"), 1);
        auto root = Ref<XmlElement>::Adopt(document->GetRoot());
        EXPECT_EQ(root->WriteString("szLensName", std::string(3000, 'n').c_str()), 1);
    }
    return Ref<FileObject>::Adopt(document);
}

Ref<FileObject> MakeData(bool withContent) {
    DataFile* file = CreateDataFile();
    if (file != nullptr && withContent) {
        EXPECT_EQ(file->Resize(3000), 1);
        for (std::uint32_t i = 0; i < file->GetSize(); ++i) file->GetData()[i] = static_cast<std::uint8_t>(i * 7);
    }
    return Ref<FileObject>::Adopt(file);
}

const Kind kKinds[] = {
    {"24-bit BMP", ".bmp", MakeBitmap24}, {"32-bit BMP", ".bmp", MakeBitmap32},
    {"JPEG", ".jpg", MakeBitmap24},       {"32-bit JPEG", ".jpeg", MakeBitmap32},
    {"PNG through the plugin", ".png", MakeBitmap24},
    {"XML document", ".ivl", MakeXml},    {"data file", ".dat", MakeData},
};

std::string PluginPath() {
    return ModuleFolder(reinterpret_cast<const void*>(&PluginPath)) + "/" + kOutsideCodecLibraryName;
}

class FileObjects : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BindOutsideCodec(PluginPath())) << PluginPath(); }
    void TearDown() override { BindOutsideCodec(kOutsideCodecLibraryName); }

    // Loads `path` into a fresh object of the kind; the Windows result.
    static int LoadFresh(const Kind& kind, const std::string& path) {
        Ref<FileObject> fresh = kind.make(false);
        fresh->SetFileName(path.c_str());
        return fresh->Load();
    }

    TempFolder folder;
};

TEST_F(FileObjects, LongNamesAreKeptWholeAndNeverCut) {
    // Names grow past the 260 bytes of a Windows path inside nested folders. The first 259 bytes of
    // each name are themselves the name of an existing file of the same type (NAME.ext beside
    // NAME.ext.ext), the file that a cut name would have hit.
    const std::string nested = folder.Path(std::string(120, 'a')) + "/" + std::string(100, 'b');
    fs::create_directories(nested);
    for (const Kind& kind : kKinds) {
        const std::string ext = kind.extension;
        const std::size_t stemLength = 259 - (nested.size() + 1) - ext.size();
        const std::string cut = nested + "/" + std::string(stemLength, 'c') + ext;
        ASSERT_EQ(cut.size(), 259u);
        const std::string whole = cut + ext;
        fs::remove(whole);
        ASSERT_TRUE(WriteBytes(cut, {'o', 't', 'h', 'e', 'r'}));

        Ref<FileObject> object = kind.make(true);
        object->SetFileName(whole.c_str());
        ASSERT_NE(object->GetFileName(), nullptr) << kind.label;
        EXPECT_EQ(object->GetFileName(), whole) << kind.label;
        EXPECT_EQ(object->Save(), 0) << kind.label;
        EXPECT_EQ(ReadBytes(cut), (std::vector<std::uint8_t>{'o', 't', 'h', 'e', 'r'})) << kind.label;
        EXPECT_TRUE(fs::is_regular_file(whole)) << kind.label;
        EXPECT_EQ(LoadFresh(kind, whole), 0) << kind.label;
    }
    // Beyond what the system takes as a path at all: refused as too long, nothing written.
    const std::string tooLong = folder.Path(std::string(5000, 'd') + ".bmp");
    Ref<FileObject> picture = MakeBitmap24(true);
    picture->SetFileName(tooLong.c_str());
    EXPECT_EQ(picture->Save(), 206);
    EXPECT_EQ(picture->Load(), 206);
    // A name set from the object's own name stays.
    picture->SetFileName(picture->GetFileName());
    EXPECT_EQ(picture->GetFileName(), tooLong);
}

}  // namespace
