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

TEST_F(FileObjects, SavingThroughASymbolicLinkReplacesItsTarget) {
    fs::create_directories(folder.Path("real"));
    for (const Kind& kind : kKinds) {
        const std::string ext = kind.extension;
        const std::string target = folder.Path("real/target" + ext);
        const std::string link = folder.Path("link" + ext);
        const std::string chain = folder.Path("chain" + ext);
        const std::string dangling = folder.Path("dangling" + ext);
        const std::string missing = folder.Path("real/missing" + ext);
        for (const std::string& path : {target, link, chain, dangling, missing}) fs::remove(path);
        ASSERT_TRUE(WriteBytes(target, {'o', 'l', 'd'}));
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        fs::create_symlink("real/target" + ext, link);  // relative to the link's folder
        fs::create_symlink(link, chain);                // a link to a link
        fs::create_symlink("real/missing" + ext, dangling);

        for (const std::string& name : {link, chain, dangling}) {
            Ref<FileObject> object = kind.make(true);
            object->SetFileName(name.c_str());
            EXPECT_EQ(object->Save(), 0) << kind.label << " through " << name;
            EXPECT_TRUE(fs::is_symlink(name)) << kind.label << ": the link " << name << " was replaced";
        }
        EXPECT_EQ(LoadFresh(kind, target), 0) << kind.label;
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640)) << kind.label;
        EXPECT_EQ(LoadFresh(kind, missing), 0) << kind.label << ": the dangling link's target was not made";
    }
    // Nothing but the targets and the links is left in either folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path("real"))) ++entries;
    EXPECT_EQ(entries, 2 * 6);  // target and missing for each of the six extensions in use
}

TEST_F(FileObjects, AFullDiskLeavesTheOldFileAsItWas) {
    // The file size limit stands in for a full disk: every write beyond 1000 bytes fails.
    const std::vector<std::uint8_t> old(20, 'x');
    for (const Kind& kind : kKinds) {
        const std::string path = folder.Path(std::string("keep") + kind.extension);
        ASSERT_TRUE(WriteBytes(path, old));
        const ChildResult result = RunInChild(
            30,
            [&] {
                Ref<FileObject> object = kind.make(true);
                object->SetFileName(path.c_str());
                return object->Save() != 0 ? 0 : 1;
            },
            [] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{1000, 1000};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        EXPECT_TRUE(result.finished && result.code == 0) << kind.label << ": the save did not fail";
        EXPECT_EQ(ReadBytes(path), old) << kind.label;
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path(""))) ++entries;
    EXPECT_EQ(entries, 6);  // no temporary file left beside them
}

TEST_F(FileObjects, NamesOfPipesAndDevicesAreRefusedWithoutWaiting) {
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const Kind& kind : kKinds) {
        // The extension decides the reader; the pipe behind the name is the same one.
        const std::string name = folder.Path(std::string("pipe") + kind.extension);
        fs::remove(name);
        fs::create_symlink(pipe, name);
        for (const bool saving : {false, true}) {
            const ChildResult result = RunInChild(5, [&] {
                Ref<FileObject> object = kind.make(saving);
                object->SetFileName(name.c_str());
                return saving ? object->Save() : object->Load();
            });
            EXPECT_TRUE(result.finished) << kind.label << (saving ? ": saving" : ": loading") << " blocked";
            EXPECT_NE(result.code, 0) << kind.label << (saving ? ": saving" : ": loading");
        }
        EXPECT_TRUE(fs::is_fifo(pipe)) << kind.label << ": the pipe was replaced";
    }
    // Devices are no pictures either, and a picture is never written over one.
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
        const std::string name = folder.Path(std::string("device") + ".bmp");
        fs::remove(name);
        fs::create_symlink(device, name);
        picture->SetFileName(name.c_str());
        EXPECT_NE(picture->Load(), 0) << device;
        ASSERT_EQ(picture->Create(4, 4), 1);
        EXPECT_NE(picture->Save(), 0) << device;
        auto data = Ref<DataFile>::Adopt(CreateDataFile(device));
        EXPECT_NE(data->Load(), 0) << device;
    }
}

}  // namespace
