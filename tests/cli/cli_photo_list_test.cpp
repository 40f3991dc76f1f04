// Batches read from a list file, as a job array or GNU parallel hands each machine its share: every
// listed photograph is converted or named as failed, and the exit status says whether all went well.
#include "cli_support.h"
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace cli_test;

// Writes `text` in binary mode so no line end is translated; the stream is a temporary that closes
// at the end of the statement, so the file is complete when the next line runs.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(OmbrinaCliList, ConvertsEveryListedPhotographAndNamesEachFailure) {
    TempDir dir;
    fs::create_directory(dir / "photos");
    std::vector<std::string> listed;
    for (int i = 0; i < 35; ++i) {
        listed.push_back(dir / ("photos/photo " + std::to_string(i) + ".jpg"));  // a space in every name
        // The seed changes each photograph's colour, so the 35 inputs differ from one another.
        ASSERT_TRUE(WriteDiscPhotograph(listed.back(), i));
    }
    // Five that cannot be converted, spread through the list.
    const std::string truncated = dir / "photos/truncated.jpg";
    {
        std::ifstream whole(listed[0], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        // A third of a real photograph: it begins like a JPEG but ends early.
        WriteText(truncated, bytes.substr(0, bytes.size() / 3));
    }
    const std::string text = dir / "photos/notes.jpg";
    WriteText(text, "not a picture\n");
    const std::string empty = dir / "photos/empty.jpg";
    WriteText(empty, "");
    const std::string missing = dir / "photos/missing.jpg";
    const std::string folder = dir / "photos/a folder.jpg";
    fs::create_directory(folder);
    // Every one of these must be named in the report: a cut file, text, an empty file, a path that
    // does not exist and a folder with a picture's name.
    const std::vector<std::string> bad = {truncated, text, empty, missing, folder};
    // Inserting one at a time shifts the later places, so the bad entries end up at 3, 11, 19, 27
    // and 35 of the final 40; the last insertion, at 35 of 39, still lands before photo 34.
    for (std::size_t i = 0; i < bad.size(); ++i) listed.insert(listed.begin() + 3 + 8 * i, bad[i]);
    ASSERT_EQ(listed.size(), 40u);

    // Written as editors and other systems write lists: a blank line, and line ends with CR.
    std::string list = "\n";
    for (const std::string& path : listed) list += path + "\r\n";
    WriteText(dir / "list.txt", list);

    const Result r = RunOmbrina("convert --from-list " + (dir / "list.txt") +
                                " --lens 魚眼レンズ --max-size 120 --threads 2 -o " + (dir / "out"));
    // Status 1 is for a batch with failures, set apart from status 2, which the list refusals
    // below expect.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("35 of 40 photographs converted"), std::string::npos) << r.output;
    for (const std::string& path : bad) EXPECT_NE(r.output.find(path), std::string::npos) << path << "\n" << r.output;
    for (int i = 0; i < 35; ++i) {
        // Each output is named after its input's stem with -panorama.jpg added, so the spaces in
        // the names carry over.
        const std::string out = dir / ("out/photo " + std::to_string(i) + "-panorama.jpg");
        Ref<Bitmap24> panorama = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(out.c_str()));
        ASSERT_TRUE(panorama) << out;
        // --max-size 120 bounds the longer side of each panorama.
        EXPECT_EQ(std::max(panorama->Width(), panorama->Height()), 120) << out;
    }
    int written = 0;
    // Counting every entry in the output folder catches anything written for one of the five
    // failures.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir / "out")) ++written;
    EXPECT_EQ(written, 35) << "a failed photograph left an output behind";
}

TEST(OmbrinaCliList, AShareOfOnePhotographStillGoesIntoItsFolderMadeWithItsParents) {
    TempDir dir;
    ASSERT_TRUE(WriteDiscPhotograph(dir / "one.jpg", 1));
    // The list is the bare path, so its only line is read without a line end.
    WriteText(dir / "list.txt", dir / "one.jpg");  // no line end after the last path
    const Result r = RunOmbrina("convert --from-list " + (dir / "list.txt") + " --lens 魚眼レンズ --max-size 100 -o " +
                                (dir / "shares/7"));
    EXPECT_EQ(r.status, 0) << r.output;
    // shares/7 did not exist: the tool has to make it and its parent.
    EXPECT_TRUE(fs::exists(dir / "shares/7/one-panorama.jpg")) << r.output;
}

TEST(OmbrinaCliList, ListsThatAreNotListsAreRefusedBeforeAnythingIsConverted) {
    TempDir dir;
    ASSERT_TRUE(WriteDiscPhotograph(dir / "photo.jpg", 1));
    WriteText(dir / "blank.txt", "\n\r\n\n");
    // The length 3 keeps the NUL inside the string; built from a C string, it would stop after the
    // a.
    WriteText(dir / "nul.txt", dir / "photo.jpg" + std::string("\n") + std::string("a\0b", 3) + "\n");
    // A single line of 100000 characters with no line end at all.
    WriteText(dir / "huge.txt", std::string(100000, 'x'));
    fs::create_directory(dir / "folder");
    const struct {
        std::string list;
        std::string says;
    } cases[] = {
        {dir / "nowhere.txt", "cannot read"},
        {dir / "folder", "cannot read"},
        {dir / "blank.txt", "names no photograph"},
        {dir / "nul.txt", "line 2"},
        {dir / "huge.txt", "line 1"},
    };
    for (const auto& c : cases) {
        const Result r = RunOmbrina("convert --from-list " + c.list + " --lens 魚眼レンズ -o " + (dir / "out"));
        // Status 2 is for a list refused outright, unlike the 1 of a batch in which some
        // photographs failed.
        EXPECT_EQ(r.status, 2) << c.list << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.list << "\n" << r.output;
        // Nothing may be created, not even the output folder, when the list is refused.
        EXPECT_FALSE(fs::exists(dir / "out")) << c.list;
    }
}

TEST(OmbrinaCliList, ReadsTheListFromStandardInput) {
    TempDir dir;
    ASSERT_TRUE(WriteDiscPhotograph(dir / "a.jpg", 1));
    ASSERT_TRUE(WriteDiscPhotograph(dir / "b.jpg", 2));
    WriteText(dir / "list.txt", dir / "a.jpg" + "\n" + (dir / "b.jpg") + "\n");
    // The list path "-" means standard input; the shell that runs the command redirects list.txt
    // into it.
    const Result r = RunOmbrina("convert --from-list - --lens 魚眼レンズ --max-size 100 -o " + (dir / "out") + " < " +
                                (dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("2 of 2 photographs converted"), std::string::npos) << r.output;
}

}  // namespace
