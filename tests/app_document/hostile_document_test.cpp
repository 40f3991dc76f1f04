// Document files that are cut, lie about their lengths, or carry a picture or text that is not what
// it claims: each must be refused with the document left exactly as it was.
#include "document_messages.h"
#include "oskerra_doc.h"
#include "test_pictures.h"

#include "record/ivp_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// What a reader of the document could see: its stored form and the objects it shows.
struct Snapshot {
    std::vector<std::uint8_t> stream;
    int lensType;
    PlainWindow window;
    const void* panorama;
    const void* view;
    const void* plainPicture;
    const void* plainBitmap;

    // Objects are compared by address, so a refused read that swapped in an equal copy would still
    // show as a change.
    explicit Snapshot(const COskerraDoc& doc)
        : lensType(doc.LensType()), window(doc.Window()), panorama(doc.GetPanorama()),
          view(doc.GetViewRenderer()), plainPicture(doc.GetPlainPicture()), plainBitmap(doc.GetPlainBitmap()) {
        EXPECT_TRUE(doc.WriteStream(stream));
    }
    bool operator==(const Snapshot& o) const {
        return stream == o.stream && lensType == o.lensType && window.width == o.window.width &&
               window.height == o.window.height && window.x == o.window.x && window.y == o.window.y &&
               panorama == o.panorama && view == o.view && plainPicture == o.plainPicture &&
               plainBitmap == o.plainBitmap;
    }
};

class HostileDocument : public ::testing::Test {
protected:
    // Builds a valid stream from a panorama whose view text takes the 16-bit length form and
    // records the field offsets, then opens a different panorama in open_, so that any part of a
    // hostile file that leaked in would show.
    void SetUp() override {
        Ref<Bitmap24> picture = MakeRampPicture(64, 32);
        Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama());
        panorama->SetPicture(picture.get());
        panorama->GetView() = MakeTestRecord();
        ASSERT_TRUE(WriteIvp(panorama.get()));
        text_ = FormatPanoramaViewText(panorama->GetView());

        COskerraDoc source;
        ASSERT_EQ(source.TakeLensPanorama(panorama.get()), kMsgNone);
        ASSERT_TRUE(source.WriteStream(valid_));
        // Offsets of the fields in that stream.
        textAt_ = 5 * 8 + 8 + 3;  // doubles, extent, the 16-bit length form
        // A text of 255 to 0xFFFD characters takes the 16-bit form, so the text starts at 5*8 + 8
        // + 3 = 51.
        ASSERT_GE(text_.size(), 255u);
        ASSERT_LT(text_.size(), 0xFFFEu);
        // After the text come a 4-byte wide-mode value, a 4-byte count and the picture, and the
        // next assertion checks that nothing follows the picture.
        wideAt_ = textAt_ + text_.size();
        countAt_ = wideAt_ + 4;
        pictureAt_ = countAt_ + 4;
        ASSERT_EQ(valid_.size(), pictureAt_ + source.PictureBytes().size());

        // The open document the hostile files must not disturb: a different panorama.
        Ref<Panorama> other = Ref<Panorama>::Adopt(CreatePanorama());
        Ref<Bitmap24> otherPicture = MakeRampPicture(128, 64);
        other->SetPicture(otherPicture.get());
        ASSERT_TRUE(WriteIvp(other.get()));
        ASSERT_EQ(open_.TakeLensPanorama(other.get()), kMsgNone);
        // Setting the direction makes the open document differ from any file a hostile read could
        // take from valid_.
        open_.SetViewDirection(0.5, 0.25, 1.5);
    }

    // Writes lowest byte first, the order in which the stream stores its numbers; the caller keeps
    // at + 4 within the bytes.
    void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    // Whatever part is spoiled, the only accepted answer is kMsgPanoramaInitFailed, with the
    // document unchanged.
    void ExpectRefused(const std::vector<std::uint8_t>& bytes) {
        const Snapshot before(open_);
        EXPECT_EQ(open_.ReadStream(bytes.data(), bytes.size()), kMsgPanoramaInitFailed);
        EXPECT_TRUE(Snapshot(open_) == before);
    }

    std::string text_;
    std::vector<std::uint8_t> valid_;
    std::size_t textAt_ = 0, wideAt_ = 0, countAt_ = 0, pictureAt_ = 0;
    COskerraDoc open_;
};

TEST_F(HostileDocument, TheValidFileIsRead) {
    COskerraDoc doc;
    ASSERT_EQ(doc.ReadStream(valid_.data(), valid_.size()), kMsgNone);
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(doc.WriteStream(again));
    EXPECT_EQ(again, valid_);
}

// Every proper prefix is tried, the empty one included; the first failure stops the loop so that
// one fault is not repeated for every length.
TEST_F(HostileDocument, EveryCutIsRefused) {
    for (std::size_t length = 0; length < valid_.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> cut(valid_.begin(), valid_.begin() + static_cast<std::ptrdiff_t>(length));
        ExpectRefused(cut);
        if (HasFailure()) break;
    }
}

TEST_F(HostileDocument, LengthsAndCountsThatLieAreRefused) {
    struct Case {
        const char* name;
        std::size_t at;       // where the spoiling starts
        std::uint32_t value;  // written as a 32-bit little-endian value
    };
    // The extent comes right after the two zoom factors.
    const std::size_t extentAt = 2 * 8;
    const Case cases[] = {
        {"extent cx all ones", extentAt, 0xFFFFFFFF},
        {"extent cy all ones", extentAt + 4, 0xFFFFFFFF},
        {"picture count all ones", countAt_, 0xFFFFFFFF},
        {"picture count huge", countAt_, 0x7FFFFFFF},
        {"picture count one more", countAt_, static_cast<std::uint32_t>(valid_.size() - pictureAt_ + 1)},
        {"picture count cut to 100", countAt_, 100},
        // The text's length prefix (0xFF then 16 bits) turned into larger forms and larger lengths.
        {"text length 32-bit huge", textAt_ - 2, 0xFFFFFFFF},
        {"text length 16-bit longer", textAt_ - 2, static_cast<std::uint32_t>(0x3C00000 | 0xFFFD)},
    };
    // At textAt_ - 2 the write covers the 16-bit length and the first two text bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = valid_;
        Put32(bytes, c.at, c.value);
        ExpectRefused(bytes);
    }
    // The 32-bit and 64-bit length forms claiming more than there is.
    for (std::uint64_t length : {0xFFFFFFFEull, 0xFFFFFFFFFFFFFFFFull, 0x100000000ull}) {
        SCOPED_TRACE(length);
        HandBytes h;
        // Copies everything before the text's prefix, then writes the escape to the 32-bit form.
        // Lengths below 0xFFFFFFFF go there directly, and the others take the further escape to a
        // 64-bit length, followed by the original text, which is far shorter.
        h.Raw(valid_.data(), textAt_ - 3).U8(0xFF).U16(0xFFFF);
        if (length < 0xFFFFFFFF)
            h.U32(static_cast<std::uint32_t>(length));
        else
            h.U32(0xFFFFFFFF).U64(length);
        h.Raw(valid_.data() + textAt_, valid_.size() - textAt_);
        ExpectRefused(h.bytes);
    }
}

TEST_F(HostileDocument, AllOnesAnywhereIsReadOrRefusedWhole) {
    // Whatever four bytes say, the document either takes the whole file or stays as it was.
    for (std::size_t at = 0; at + 4 <= valid_.size(); ++at) {
        SCOPED_TRACE(at);
        std::vector<std::uint8_t> bytes = valid_;
        Put32(bytes, at, 0xFFFFFFFF);
        COskerraDoc doc;
        Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama());
        Ref<Bitmap24> picture = MakeRampPicture(32, 16);
        panorama->SetPicture(picture.get());
        ASSERT_TRUE(WriteIvp(panorama.get()));
        ASSERT_EQ(doc.TakeLensPanorama(panorama.get()), kMsgNone);
        const Snapshot before(doc);
        const int result = doc.ReadStream(bytes.data(), bytes.size());
        // Success must leave something shown, and any failure must use the usual code and leave
        // the document unchanged.
        if (result == kMsgNone) {
            EXPECT_TRUE(doc.GetPanorama() != nullptr || doc.GetPlainPicture() != nullptr);
        } else {
            EXPECT_EQ(result, kMsgPanoramaInitFailed);
            EXPECT_TRUE(Snapshot(doc) == before);
        }
        if (HasFailure()) break;
    }
}

TEST_F(HostileDocument, APictureThatIsNotAJpegIsRefused) {
    struct Case {
        const char* name;
        std::size_t from;  // garbage from this offset of the picture to its end
    };
    const Case cases[] = {{"all garbage", 0}, {"header kept", 2}, {"second half garbage", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = valid_;
        std::size_t from = pictureAt_ + c.from;
        // The table's 0 is replaced here by the middle of the picture.
        if (std::strcmp(c.name, "second half garbage") == 0) from = pictureAt_ + (valid_.size() - pictureAt_) / 2;
        // A fixed pattern that varies along the bytes, so each run spoils the picture in the same
        // way.
        for (std::size_t i = from; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
        ExpectRefused(bytes);
    }
    // And no picture at all.
    std::vector<std::uint8_t> none(valid_.begin(), valid_.begin() + static_cast<std::ptrdiff_t>(countAt_));
    HandBytes h;
    // A stream with a count of zero reads as no picture, yet the document must still refuse it.
    h.Raw(none).U32(0);
    ExpectRefused(h.bytes);
}

TEST_F(HostileDocument, AViewTextThatIsNotXmlIsRefused) {
    // Each replacement keeps the original text's length, so the length prefix and every later
    // offset stay valid and only the content is wrong.
    const auto padded = [this](std::string text) {
        text.resize(text_.size(), ' ');
        return text;
    };
    // In turn: no markup, unclosed tags, a document type declaring an external entity, an
    // unfinished PanoramaView element, and all zeros.
    const std::string replacements[] = {
        std::string(text_.size(), 'x'),
        padded("<?xml version=\"1.0\"?>" + std::string(100, '<')),
        padded("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"),
        padded("<?xml version=\"1.0\"?><PanoramaView><dAngleRight>1</dAngleRight>"),
        std::string(text_.size(), '\0'),
    };
    for (const std::string& text : replacements) {
        // Only the first 30 characters are traced, to keep failure messages short.
        SCOPED_TRACE(text.substr(0, 30));
        ASSERT_EQ(text.size(), text_.size());
        std::vector<std::uint8_t> bytes = valid_;
        std::memcpy(bytes.data() + textAt_, text.data(), text.size());
        ExpectRefused(bytes);
    }
}

TEST_F(HostileDocument, LoadRefusesAHostileFileAndKeepsTheDocument) {
    const std::string folder = MakeTestFolder("hostile_load");
    const std::string path = folder + "/cut.pan";
    // The file lacks only its last picture byte.
    WriteWholeFile(path, std::vector<std::uint8_t>(valid_.begin(), valid_.end() - 1));
    const Snapshot before(open_);
    EXPECT_EQ(open_.Load(path), kMsgPanoramaInitFailed);
    EXPECT_TRUE(Snapshot(open_) == before);
    // A folder path must be refused in the same way, with the document kept.
    EXPECT_EQ(open_.Load(folder), kMsgPanoramaInitFailed);  // a folder
    EXPECT_TRUE(Snapshot(open_) == before);
}

}  // namespace
