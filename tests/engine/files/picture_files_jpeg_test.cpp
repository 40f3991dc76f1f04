// JPEG files and data: decoding checked against djpeg, encoding checked against cjpeg and read back
// by djpeg and rdjpgcom, comments, greyscale, the memory writer and the 32-bit class.
#include "picture/bitmap.h"
#include "files/jpeg_reader.h"
#include "files/jpeg_writer.h"
#include "files/picture_files_corpus.h"
#include "files/picture_files_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace picture_files_test;

namespace {

// cjpeg and djpeg serve as oracles throughout this fixture, so SetUp skips the test before its
// body runs when either one is missing.
class JpegFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ToolAvailable("cjpeg") || !ToolAvailable("djpeg")) GTEST_SKIP() << "libjpeg-turbo-progs are not installed";
    }

    // The painting is seeded, so equal sizes and seeds give identical pictures, and Create is
    // expected to report 1 on success.
    Ref<Bitmap24> Photo(int w, int h, unsigned seed = 3) {
        auto p = Ref<Bitmap24>::Adopt(CreateBitmap24());
        EXPECT_EQ(p->Create(w, h), 1);
        PaintPhotoLike(*p, seed);
        return p;
    }

    // Loads through a fresh picture of the given class and checks Load's result, which is 0 unless
    // the caller expects otherwise. The picture is returned even when the load failed.
    template <class Picture = Bitmap24>
    Ref<Picture> Load(const std::string& path, int expectedResult = 0) {
        auto p = Ref<Picture>::Adopt(new Picture());
        p->SetFileName(path.c_str());
        EXPECT_EQ(p->Load(), expectedResult) << path;
        return p;
    }

    // djpeg's reading of a file, as a PNM picture.
    Pnm Djpeg(const std::string& jpeg) {
        // The reference always goes to the same file, so each call overwrites the previous one and
        // its result must be used before the next call.
        const std::string pnm = folder.Path("djpeg.pnm");
        Pnm out;
        EXPECT_TRUE(RunCommand("djpeg -pnm -outfile " + Quoted(pnm) + " " + Quoted(jpeg)));
        EXPECT_TRUE(ReadPnm(pnm, out));
        return out;
    }

    TempFolder folder;
};

TEST_F(JpegFiles, FilesFromCjpegDecodeExactlyAsDjpegDecodesThem) {
    const std::string ppm = folder.Path("source.ppm"), jpeg = folder.Path("cjpeg.jpg");
    ASSERT_TRUE(WritePpm(ppm, *Photo(97, 61)));
    // The options cover chroma subsampling, progressive scans, greyscale, restart markers with
    // optimised tables, RGB coding and the float transform. Each file must load with no pixel
    // differing from djpeg's default decode.
    for (const char* options : {"-quality 80", "-quality 95 -sample 1x1", "-quality 50 -sample 2x1", "-progressive",
                                "-grayscale", "-restart 1 -optimize", "-quality 100 -rgb", "-dct float"}) {
        SCOPED_TRACE(options);
        ASSERT_TRUE(RunCommand(std::string("cjpeg ") + options + " -outfile " + Quoted(jpeg) + " " + Quoted(ppm)));
        const Pnm reference = Djpeg(jpeg);
        EXPECT_EQ(CountDifferences(*Load(jpeg), reference), 0);
        // The same data from memory.
        const std::vector<std::uint8_t> bytes = ReadBytes(jpeg);
        auto fromMemory = Ref<Bitmap24>::Adopt(CreateBitmap24FromJpeg(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        ASSERT_TRUE(fromMemory);
        EXPECT_EQ(CountDifferences(*fromMemory, reference), 0);
    }
}

TEST_F(JpegFiles, WhatWeWriteIsWhatCjpegWritesAndDjpegReadsItAsWeDo) {
    auto picture = Photo(130, 77);
    const std::string ours = folder.Path("ours.jpg"), ppm = folder.Path("source.ppm"), theirs = folder.Path("cjpeg.jpg");
    ASSERT_TRUE(WritePpm(ppm, *picture));
    // Both ends of the quality range are tried, and each saved file must equal cjpeg's byte for
    // byte and then decode exactly as djpeg decodes it.
    for (int quality : {0, 1, 37, 80, 100}) {
        SCOPED_TRACE(quality);
        ASSERT_EQ(picture->SetQuality(quality), 1);
        picture->SetFileName(ours.c_str());
        ASSERT_EQ(picture->Save(), 0);
        // Same libjpeg settings as cjpeg's defaults (libjpeg treats quality 0 as 1).
        ASSERT_TRUE(RunCommand("cjpeg -quality " + std::to_string(std::max(quality, 1)) + " -outfile " + Quoted(theirs) +
                               " " + Quoted(ppm)));
        EXPECT_EQ(ReadBytes(ours), ReadBytes(theirs));
        EXPECT_EQ(CountDifferences(*Load(ours), Djpeg(ours)), 0);
    }
}

TEST_F(JpegFiles, FileAndMemoryWritersGiveTheSameBytes) {
    auto picture = Photo(64, 48);
    picture->SetComment("same bytes");
    picture->SetQuality(90);
    const std::string path = folder.Path("file.jpg");
    picture->SetFileName(path.c_str());
    ASSERT_EQ(picture->Save(), 0);
    std::uint32_t length = 0;
    // The returned buffer is released with std::free, and length receives its size in bytes.
    std::uint8_t* data = picture->EncodeJpegToMemory(length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + length), ReadBytes(path));
    std::free(data);

    // The two-call writer: the length first, then a copy into a buffer that must be large enough.
    JpegMemoryWriter writer;
    std::uint32_t needed = 0;
    // A null buffer asks only for the length, which must equal the length from the one-call
    // writer.
    ASSERT_EQ(writer.Write(picture->GetHandle(), "same bytes", 90, nullptr, needed), 0);
    EXPECT_EQ(needed, length);
    std::vector<std::uint8_t> buffer(needed);
    std::uint32_t tooSmall = needed - 1;
    // A buffer one byte short is refused with 87, and the length is passed by reference.
    EXPECT_EQ(writer.Write(picture->GetHandle(), "same bytes", 90, buffer.data(), tooSmall), 87);
    std::uint32_t enough = needed;
    ASSERT_EQ(writer.Write(picture->GetHandle(), "same bytes", 90, buffer.data(), enough), 0);
    EXPECT_EQ(buffer, ReadBytes(path));
    // After a successful write the writer keeps the encoded data, so a later call without a
    // picture still answers. A fresh writer has nothing kept and refuses with 87.
    EXPECT_EQ(writer.Write(nullptr, nullptr, 80, nullptr, needed), 0) << "the kept data answers without encoding";
    JpegMemoryWriter fresh;
    EXPECT_EQ(fresh.Write(nullptr, nullptr, 80, nullptr, needed), 87);
}

TEST_F(JpegFiles, CommentsAreWrittenOnceAndTheLastOneReadWins) {
    auto picture = Photo(16, 16);
    const std::string path = folder.Path("comment.jpg");
    struct Case { std::string written; std::string read; };
    // 65533 bytes of text plus the two length bytes fill a segment's 16-bit length of 65535, so
    // this is the longest comment. The case with "cut" appended expects the text to be cut back to
    // this length.
    const std::string longest(65533, 'x');
    for (const Case& c : {Case{"IVP text 1.0 \xE6\x97\xA5\xE6\x9C\xAC", "IVP text 1.0 \xE6\x97\xA5\xE6\x9C\xAC"},
                          Case{longest, longest}, Case{longest + "cut", longest}}) {
        // The first case holds non-ASCII bytes, which must come back unchanged.
        picture->SetComment(c.written.c_str());
        picture->SetFileName(path.c_str());
        ASSERT_EQ(picture->Save(), 0);
        // rdjpgcom is an optional second reader, used only for short comments, and with -raw it
        // prints the stored text followed by a newline.
        if (ToolAvailable("rdjpgcom") && c.read.size() < 100) {
            const std::string text = folder.Path("comment.txt");
            ASSERT_TRUE(RunCommand("rdjpgcom -raw " + Quoted(path) + " > " + Quoted(text)));
            std::ifstream in(text, std::ios::binary);
            std::stringstream got;
            got << in.rdbuf();
            EXPECT_EQ(got.str(), c.read + "\n");
        }
        auto back = Load(path);
        ASSERT_NE(back->GetComment(), nullptr);
        EXPECT_EQ(std::string(back->GetComment()), c.read);
    }
    // Two COM markers: the second is the comment.
    const std::vector<std::uint8_t> two = InsertComment(InsertComment(MakeJpeg(16, 16, 80), "second"), "first");
    auto fromMemory = Ref<Bitmap24>::Adopt(CreateBitmap24FromJpeg(two.data(), static_cast<std::uint32_t>(two.size())));
    ASSERT_TRUE(fromMemory);
    // Both the memory decoder and the file loader must report the later comment.
    EXPECT_STREQ(fromMemory->GetComment(), "second");
    ASSERT_TRUE(WriteBytes(path, two));
    EXPECT_STREQ(Load(path)->GetComment(), "second");
    // No COM marker: no comment, also after loading into a picture that had one.
    picture->SetComment(nullptr);
    ASSERT_EQ(picture->Save(), 0);
    // This picture starts with a comment of its own, so a null comment after loading shows that
    // Load clears an earlier comment when the file has none.
    auto plain = Ref<Bitmap24>::Adopt(CreateBitmap24());
    plain->SetComment("old");
    plain->SetFileName(path.c_str());
    ASSERT_EQ(plain->Load(), 0);
    EXPECT_EQ(plain->GetComment(), nullptr);
}

TEST_F(JpegFiles, GreyPicturesLoadWithThreeEqualChannels) {
    const std::string path = folder.Path("grey.jpg");
    ASSERT_TRUE(WriteBytes(path, MakeGreyJpeg(33, 20)));
    auto picture = Load(path);
    ASSERT_EQ(picture->Width(), 33);
    const Pnm reference = Djpeg(path);
    // djpeg writes a grey file as one-channel P5, and CountDifferences compares that one sample
    // against all three channels.
    ASSERT_EQ(reference.channels, 1);
    EXPECT_EQ(CountDifferences(*picture, reference), 0);
    // Changes between neighbours along row 5 are counted, so a picture of a single grey value
    // fails the test.
    int distinct = 0;
    for (int x = 0; x < 33; ++x) {
        const std::uint8_t* p = PixelAt(*picture, x, 5);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        distinct += x > 0 && p[0] != PixelAt(*picture, x - 1, 5)[0];
    }
    EXPECT_GT(distinct, 10) << "a ramp, not a flat picture";
}

TEST_F(JpegFiles, ThirtyTwoBitPicturesLoadAndSave) {
    auto photo = Photo(40, 30);
    const std::string path = folder.Path("photo.jpg");
    photo->SetFileName(path.c_str());
    ASSERT_EQ(photo->Save(), 0);
    auto p24 = Load(path);
    auto p32 = Load<Bitmap32>(path);
    // Only the first three bytes of each pixel are compared, and the fourth byte of the 32-bit
    // picture must read 0.
    EXPECT_EQ(CountDifferences(*p24, *p32, 3), 0);
    EXPECT_EQ(PixelAt(*p32, 3, 3)[3], 0);
    // Saving the 32-bit picture gives the same file as the 24-bit one.
    const std::string again = folder.Path("again.jpg");
    p24->SetFileName(path.c_str());
    p32->SetFileName(again.c_str());
    ASSERT_EQ(p24->Save(), 0);
    ASSERT_EQ(p32->Save(), 0);
    // The writer must turn both classes into the same bytes.
    EXPECT_EQ(ReadBytes(path), ReadBytes(again));
}

TEST_F(JpegFiles, RefusedInputsGiveErrorsAndEmptyPictures) {
    const std::string path = folder.Path("refused.jpg");
    struct Case { const char* name; std::vector<std::uint8_t> bytes; int result; };
    std::vector<std::uint8_t> twelveBit = MakeJpeg(16, 16, 80);
    // Offset 4 from the marker's first byte is the frame's sample precision, which is set to 12
    // here.
    twelveBit[static_cast<std::size_t>(FindMarker(twelveBit, 0xC0)) + 4] = 12;
    const std::vector<std::uint8_t> whole = MakeJpeg(64, 64, 80);
    const std::vector<Case> cases = {
        {"CMYK", MakeCmykJpeg(16, 16), 1},
        {"12-bit", twelveBit, 1},
        {"too many scans", MakeManyScanJpeg(16, 16, 3000), 1},
        {"cut inside the scan", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 3 / 4)), 1},
        {"empty file", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        // Each case starts from a loaded picture with a comment, so a failing Load must clear both
        // the section and the comment.
        auto picture = Photo(8, 8);
        picture->SetComment("old");
        picture->SetFileName(path.c_str());
        EXPECT_EQ(picture->Load(), c.result);
        EXPECT_EQ(picture->GetHandle(), nullptr);
        EXPECT_EQ(picture->GetComment(), nullptr);
        EXPECT_EQ(CreateBitmap24FromJpeg(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())), nullptr);
    }
    // A file that lacks only its end marker is complete.
    std::vector<std::uint8_t> noEnd(whole.begin(), whole.end() - 2);
    ASSERT_TRUE(WriteBytes(path, noEnd));
    EXPECT_EQ(Load(path)->Width(), 64);
    // A legal progressive script of a couple of hundred scans still loads.
    ASSERT_TRUE(WriteBytes(path, MakeManyScanJpeg(16, 16, 200)));
    EXPECT_EQ(Load(path)->Width(), 16);
}

TEST_F(JpegFiles, WriterRefusalsKeepTheOldFile) {
    const std::string path = folder.Path("keep.jpg");
    ASSERT_TRUE(WriteBytes(path, {9, 9}));
    auto empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    empty->SetFileName(path.c_str());
    // An empty picture is refused with 87 before the file is touched, so the file's two bytes
    // stay.
    EXPECT_EQ(empty->Save(), 87);
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{9, 9}));
    std::uint32_t length = 7;
    EXPECT_EQ(empty->EncodeJpegToMemory(length), nullptr);
    // A refused memory encoding also resets the length from 7 to 0.
    EXPECT_EQ(length, 0u);
    EXPECT_NE(WriteJpegFile(folder.Path("no/such/folder.jpg").c_str(), Photo(4, 4)->GetHandle(), nullptr, 80), 0);
    EXPECT_EQ(WriteJpegFile("", Photo(4, 4)->GetHandle(), nullptr, 80), 87);
    DecodedPicture record{};
    // An empty path, a null record and a missing file each give 2.
    EXPECT_EQ(ReadJpegFile("", 24, &record), 2);
    EXPECT_EQ(ReadJpegFile(path.c_str(), 24, nullptr), 2);
    EXPECT_EQ(ReadJpegFile(folder.Path("missing.jpg").c_str(), 24, &record), 2);
}

}  // namespace

namespace {

// An XMP packet travels in its own APP1 segment after the comment; a packet longer than one
// segment holds is refused before anything is written, and the file keeps its old bytes.
TEST_F(JpegFiles, XmpPacketsUpToOneSegmentAreWrittenAfterTheCommentLongerOnesAreRefused) {
    const std::string path = folder.Path("sphere.jpg");
    // The explicit length keeps the terminating null, which constructing from the literal alone
    // would drop, so the name is 29 bytes.
    const std::string name("http://ns.adobe.com/xap/1.0/\0", 29);
    struct Case {
        std::size_t length;
        int result;
    };
    // kMaxJpegXmpLength is accepted, while one byte more is refused with 87, as is any longer
    // packet.
    const Case cases[] = {{1, 0}, {kMaxJpegXmpLength, 0}, {kMaxJpegXmpLength + 1, 87}, {70000, 87}};
    for (const Case& c : cases) {
        // The file is reset to three bytes each round, so a refusal can be checked to leave them
        // unchanged.
        ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
        const std::string packet(c.length, 'x');
        EXPECT_EQ(WriteJpegFile(path.c_str(), Photo(16, 8)->GetHandle(), "a comment", 80, packet), c.result) << c.length;
        const std::vector<std::uint8_t> bytes = ReadBytes(path);
        const std::string file(bytes.begin(), bytes.end());
        if (c.result != 0) {
            EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3})) << c.length;
            continue;
        }
        // The first comment marker must come before the first APP1 marker.
        const std::size_t comment = file.find("\xFF\xFE");
        const std::size_t segment = file.find("\xFF\xE1");
        ASSERT_NE(comment, std::string::npos);
        ASSERT_NE(segment, std::string::npos) << c.length;
        EXPECT_LT(comment, segment);
        // The two bytes after the marker give the segment length, high byte first, and it counts
        // itself, the name and the packet. A 1-byte packet gives 2 + 29 + 1 = 32.
        const std::size_t length =
            (static_cast<std::uint8_t>(file[segment + 2]) << 8) | static_cast<std::uint8_t>(file[segment + 3]);
        EXPECT_EQ(length, 2 + name.size() + c.length);
        EXPECT_EQ(file.substr(segment + 4, name.size() + c.length), name + packet) << c.length;
        // The XMP segment must not disturb reading the comment back.
        EXPECT_EQ(std::string(Load(path)->GetComment()), "a comment");
    }
}

}  // namespace
