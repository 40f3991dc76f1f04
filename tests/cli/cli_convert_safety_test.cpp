// ombrina convert and the user's files: a photograph is never written over, outputs of one run never
// share a name, and what the tool refuses it names.
#include "cli_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace cli_test;

// Options appended to most single-photograph runs: a lens chosen by name and --max-size 64. The
// leading space lets it follow a path directly.
const std::string kQuick = " --lens 広角 --max-size 64";

// Reads the whole file in binary mode; a file that cannot be opened reads as empty. Callers
// compare with ==, so a change in any byte or in length shows.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Path of a shipped sample under the build's binary folder. Nothing checks that it exists, so a
// missing sample surfaces as an exception from fs::copy_file.
std::string SamplePath(const char* name) {
    return std::string(OMBRINA_BIN_DIR) + "/サンプル素材/サンプル画像/" + name;
}

// A copy of a fisheye sample at `path` (folders made as needed).
void CopySample(const char* sample, const fs::path& path) {
    // fs::copy_file throws if the destination folder is missing, so the parents are made first;
    // create_directories does nothing when they already exist.
    fs::create_directories(path.parent_path());
    fs::copy_file(SamplePath(sample), path, fs::copy_options::overwrite_existing);
}

// directory_iterator yields entries in no set order, so names are sorted before comparison with an
// expected vector; a missing folder throws.
std::vector<std::string> SortedListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each way of naming the photograph as its own output must end non-zero, say "itself", and leave
// the photograph's bytes as they were.
TEST(OmbrinaCliConvertSafety, AnOutputThatIsThePhotographItselfIsRefused) {
    TempDir dir;
    const fs::path photo = dir.path / "photos" / "pano.jpg";
    CopySample("魚眼レンズ180度.jpg", photo);
    const std::string original = FileBytes(photo);
    // Both links resolve to the photograph, and the hard link shares its file outright, so
    // comparing path strings alone would match neither of them.
    fs::create_symlink(photo, dir.path / "link.jpg");
    fs::create_hard_link(photo, dir.path / "hard.jpg");
    // The folder must exist for other/.. in the second case to resolve back to photos.
    fs::create_directory(dir.path / "other");
    struct Case { const char* how; std::string out; };
    const Case cases[] = {
        {"the same path", photo.string()},
        {"another path", (dir.path / "other" / ".." / "photos" / "." / "pano.jpg").string()},
        {"a symbolic link", dir / "link.jpg"},
        {"a hard link", dir / "hard.jpg"},
    };
    for (const Case& c : cases) {
        // The output is single-quoted for the shell that runs the command line.
        const Result r = RunOmbrina("convert " + photo.string() + kQuick + " -o '" + c.out + "'");
        EXPECT_NE(r.status, 0) << c.how << "\n" << r.output;
        EXPECT_NE(r.output.find("itself"), std::string::npos) << c.how << "\n" << r.output;
        // ASSERT stops at the first case that changed the photograph, since every later case would
        // then start from a different file.
        ASSERT_TRUE(FileBytes(photo) == original) << c.how << ": the photograph was written over";
    }
    // The same through a link given as the photograph.
    const Result r = RunOmbrina("convert " + (dir / "link.jpg") + kQuick + " -o " + photo.string());
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_TRUE(FileBytes(photo) == original);
}

TEST(OmbrinaCliConvertSafety, BatchOutputsOfTheSameNameEachGetTheirOwnFile) {
    TempDir dir;
    // Three cameras' IMG_0001.jpg, different photographs, converted side by side.
    const char* samples[] = {"魚眼レンズ180度.jpg", "魚眼レンズ190度.jpg", "魚眼レンズ180度.jpg"};
    std::string photos;
    // Folders a, b and c each get an IMG_0001.jpg: a and c hold the 180° sample, b the 190° one.
    for (int i = 0; i < 3; ++i) {
        const fs::path path = dir.path / std::string(1, char('a' + i)) / "IMG_0001.jpg";
        CopySample(samples[i], path);
        photos += " " + path.string();
    }
    // A photograph whose plain output name is a numbered one keeps it; the numbers go round it.
    CopySample("魚眼レンズ190度.jpg", dir.path / "d" / "IMG_0001-2.jpg");
    photos += " " + (dir / "d/IMG_0001-2.jpg");
    // Four photographs on three threads into out/, a folder the test never creates, so the listing
    // below also needs the tool to make it.
    const Result r = RunOmbrina("convert" + photos + " --lens 魚眼レンズ --max-size 200 --threads 3 -o " + (dir / "out/"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("4 of 4"), std::string::npos) << r.output;
    const std::vector<std::string> expected{"IMG_0001-2-panorama.jpg", "IMG_0001-3-panorama.jpg",
                                            "IMG_0001-4-panorama.jpg", "IMG_0001-panorama.jpg"};
    // Tracing the names: a gets IMG_0001-panorama.jpg, d keeps IMG_0001-2-panorama.jpg, b moves
    // past d's name to -3, and c takes -4.
    ASSERT_EQ(SortedListing(dir.path / "out"), expected) << r.output;
    // Those given a number are told so.
    for (const char* name : {"IMG_0001-3-panorama.jpg", "IMG_0001-4-panorama.jpg"}) {
        // The "same name" note is searched from the first mention of the file, so it must come
        // after it.
        const std::size_t line = r.output.find(name);
        ASSERT_NE(line, std::string::npos) << r.output;
        EXPECT_NE(r.output.find("same name", line), std::string::npos) << r.output;
    }
    // Each panorama is its own photograph's: the 180° ones (a, c) and the 190° ones (b, d) pair up.
    auto bytes = [&](const char* name) { return FileBytes(dir.path / "out" / name); };
    // a and c hold the same 180° photograph, so their panoramas match byte for byte; b's and d's
    // match from the 190° one, and the last check shows the two pairs differ.
    EXPECT_TRUE(bytes("IMG_0001-panorama.jpg") == bytes("IMG_0001-4-panorama.jpg"));
    EXPECT_TRUE(bytes("IMG_0001-3-panorama.jpg") == bytes("IMG_0001-2-panorama.jpg"));
    EXPECT_TRUE(bytes("IMG_0001-panorama.jpg") != bytes("IMG_0001-3-panorama.jpg"));
}

TEST(OmbrinaCliConvertSafety, ABatchNeverWritesOverOneOfItsPhotographs) {
    // Converting a folder's photographs into that folder, where one of them already has the name
    // another's panorama would get.
    TempDir dir;
    // x.jpg's plain output name, x-panorama.jpg, is the second photograph itself, which sits in
    // the output folder.
    CopySample("魚眼レンズ180度.jpg", dir.path / "x.jpg");
    CopySample("魚眼レンズ190度.jpg", dir.path / "x-panorama.jpg");
    const std::string original = FileBytes(dir.path / "x-panorama.jpg");
    const Result r = RunOmbrina("convert " + (dir / "x.jpg") + " " + (dir / "x-panorama.jpg") + kQuick +
                                " --threads 1 -o " + dir.path.string());
    ASSERT_EQ(r.status, 0) << r.output;
    // The second photograph is untouched: x.jpg's panorama is numbered to x-2-panorama.jpg and the
    // second photograph's own panorama is x-panorama-panorama.jpg.
    EXPECT_TRUE(FileBytes(dir.path / "x-panorama.jpg") == original);
    EXPECT_TRUE(fs::exists(dir.path / "x-2-panorama.jpg")) << r.output;
    EXPECT_TRUE(fs::exists(dir.path / "x-panorama-panorama.jpg")) << r.output;
    EXPECT_NE(r.output.find("one of the photographs"), std::string::npos) << r.output;
}

// Two photographs with -o naming a picture file rather than a folder must give status 2 and
// mention a folder for each extension, upper-case .PNG included, creating nothing.
TEST(OmbrinaCliConvertSafety, SeveralPhotographsAndAPictureFileNameAreAnError) {
    TempDir dir;
    const std::string photos = " " + Sample("魚眼レンズ180度.jpg") + " " + Sample("魚眼レンズ190度.jpg");
    for (const char* name : {"all.jpg", "all.PNG", "all.bmp", "all.jpeg"}) {
        const Result r = RunOmbrina("convert" + photos + kQuick + " -o " + (dir / name));
        EXPECT_EQ(r.status, 2) << name << "\n" << r.output;
        EXPECT_NE(r.output.find("folder"), std::string::npos) << name << "\n" << r.output;
        EXPECT_FALSE(fs::exists(dir.path / name)) << name;
    }
    // The temporary stream closes at the end of this statement, so the file holds its contents
    // before the run.
    std::ofstream(dir / "file.jpg") << "old contents";
    const Result r = RunOmbrina("convert" + photos + kQuick + " -o " + (dir / "file.jpg"));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("is a file"), std::string::npos) << r.output;
    EXPECT_EQ(FileBytes(dir.path / "file.jpg"), "old contents");
}

TEST(OmbrinaCliConvertSafety, APanoramaGivenAsAPhotographIsRefusedUnlessForced) {
    TempDir dir;
    const std::string pano = dir / "pano.jpg";
    // Every later step needs this panorama, hence ASSERT.
    ASSERT_EQ(RunOmbrina("convert " + Sample("魚眼レンズ180度.jpg") + kQuick + " -o " + pano).status, 0);

    const Result refused = RunOmbrina("convert " + pano + kQuick + " -o " + (dir / "again.jpg"));
    // The refusal gives status 1, where the argument errors of the previous test give 2; its
    // message points to view and --force, and nothing is written.
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("already a panorama"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("ombrina view"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(dir.path / "again.jpg"));

    const Result forced = RunOmbrina("convert " + pano + kQuick + " --force -o " + (dir / "again.jpg"));
    EXPECT_EQ(forced.status, 0) << forced.output;
    EXPECT_TRUE(fs::exists(dir.path / "again.jpg"));

    // In a batch the panorama is refused and the photograph beside it converted.
    const Result batch = RunOmbrina("convert " + pano + " " + Sample("魚眼レンズ190度.jpg") + kQuick + " -o " + (dir / "out"));
    // One refusal in a batch still gives status 1 and a summary of 1 of 2, and out holds only the
    // other photograph's panorama, named after its input with -panorama.jpg.
    EXPECT_EQ(batch.status, 1) << batch.output;
    EXPECT_NE(batch.output.find("already a panorama"), std::string::npos) << batch.output;
    EXPECT_NE(batch.output.find("1 of 2"), std::string::npos) << batch.output;
    EXPECT_EQ(SortedListing(dir.path / "out"), std::vector<std::string>{"魚眼レンズ190度-panorama.jpg"});
}

// Writes a small JPEG of `components` channels (4: CMYK) with libjpeg itself.
bool WriteJpeg(const std::string& path, int components, J_COLOR_SPACE space) {
    // Returns false only when fopen or fclose fails; libjpeg's standard error manager ends the
    // process on a coding error instead of returning.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    jpeg_compress_struct codec;
    jpeg_error_mgr errors;
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, file);
    codec.image_width = 32;
    codec.image_height = 16;
    codec.input_components = components;
    codec.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so the colour space has to be set before it.
    jpeg_set_defaults(&codec);
    jpeg_start_compress(&codec, TRUE);
    // One row of 32 pixels times the channel count, all samples 100, reused for each of the 16
    // scanlines.
    std::vector<JSAMPLE> row(32 * components, 100);
    while (codec.next_scanline < codec.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&codec, rows, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return std::fclose(file) == 0;
}

// Sets the sample precision in the frame header of the JPEG at `path`. The reader refuses a file
// by that header byte alone, so an 8-bit file saying 12 stands for a real 12-bit one.
bool SetJpegPrecision(const std::string& path, int bits) {
    std::string bytes = FileBytes(path);
    // The first FF C0 pair is taken as the baseline frame header; a file without it, or too short
    // to hold the precision byte, returns false.
    const std::size_t frame = bytes.find("\xFF\xC0");
    if (frame == std::string::npos || frame + 4 >= bytes.size()) return false;
    // Offset 4 skips the two marker bytes and the two-byte segment length to reach the sample
    // precision.
    bytes[frame + 4] = static_cast<char>(bits);
    std::ofstream(path, std::ios::binary) << bytes;
    return true;
}

// Each case must fail with every phrase in says present and neither of the generic words "error "
// and "damaged".
TEST(OmbrinaCliConvertSafety, MessagesSayWhatIsWrong) {
    TempDir dir;
    // cmyk.jpg has four channels, deep.jpg claims 12 bits in its header, and plain.jpg is an
    // ordinary control made the same way.
    ASSERT_TRUE(WriteJpeg(dir / "cmyk.jpg", 4, JCS_CMYK));
    ASSERT_TRUE(WriteJpeg(dir / "deep.jpg", 3, JCS_RGB));
    ASSERT_TRUE(SetJpegPrecision(dir / "deep.jpg", 12));
    ASSERT_TRUE(WriteJpeg(dir / "plain.jpg", 3, JCS_RGB));
    // A folder whose name ends in .jpg, given below as an input picture.
    fs::create_directory(dir.path / "folder.jpg");
    const std::string photo = Sample("魚眼レンズ180度.jpg");
    struct Case { std::string arguments; std::vector<const char*> says; };
    const Case cases[] = {
        {"convert " + photo + kQuick + " -o " + (dir / "out.gif"), {".jpg", ".bmp", ".png", "out.gif"}},
        {"convert " + photo + kQuick + " -o " + (dir / "out"), {".jpg", ".bmp", ".png"}},
        {"convert " + (dir / "folder.jpg") + kQuick + " -o " + (dir / "out.jpg"), {"folder"}},
        {"convert " + (dir / "cmyk.jpg") + kQuick + " -o " + (dir / "out.jpg"), {"CMYK", "not supported"}},
        {"convert " + (dir / "deep.jpg") + kQuick + " -o " + (dir / "out.jpg"), {"12-bit", "not supported"}},
        {"info " + (dir / "cmyk.jpg"), {"CMYK", "not supported"}},
        {"view " + Sample("変換済みパノラマ.jpg") + " --size 64x32 -o " + (dir / "view.gif"), {".jpg", ".png"}},
    };
    for (const Case& c : cases) {
        const Result r = RunOmbrina(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments << "\n" << r.output;
        for (const char* words : c.says) EXPECT_NE(r.output.find(words), std::string::npos) << c.arguments << "\n" << r.output;
        EXPECT_EQ(r.output.find("error "), std::string::npos) << c.arguments << "\n" << r.output;
        EXPECT_EQ(r.output.find("damaged"), std::string::npos) << c.arguments << "\n" << r.output;
    }
    EXPECT_FALSE(fs::exists(dir.path / "out.jpg"));
    EXPECT_FALSE(fs::exists(dir.path / "out.gif"));
    // An ordinary JPEG of the same making loads, so the refusals above are about the kinds alone.
    auto plain = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile((dir / "plain.jpg").c_str()));
    EXPECT_TRUE(plain);
}

// convert, info, lenses and view each answer --help with status 0 and a usage line naming the
// command; convert's help must also mention --force.
TEST(OmbrinaCliConvertSafety, EveryCommandAnswersHelp) {
    for (const char* command : {"convert", "info", "lenses", "view"}) {
        const Result r = RunOmbrina(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0) << command << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string("usage: ombrina ") + command), std::string::npos) << command << "\n" << r.output;
    }
    const Result r = RunOmbrina("convert --help");
    EXPECT_NE(r.output.find("--force"), std::string::npos) << r.output;
}

}  // namespace
