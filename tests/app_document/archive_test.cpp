/*
 * Checks the archive writer and reader byte for byte: each string length form at its boundaries,
 * numbers stored lowest byte first, further length and 16-bit character forms the reader takes,
 * and refusal of lengths or numbers that run past the data. A refused read must leave both the
 * target and the read position as they were.
 */
#include "archive.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

namespace {

// One boundary case: the text length and the bytes that must come before the text.
struct StringForm {
    std::size_t length;
    std::vector<std::uint8_t> prefix;  // the exact bytes in front of the text
};

// The boundaries of each length form, one either side.
const StringForm kStringForms[] = {
    {0, {0x00}},
    {1, {0x01}},
    {254, {0xFE}},
    {255, {0xFF, 0xFF, 0x00}},
    {256, {0xFF, 0x00, 0x01}},
    {65533, {0xFF, 0xFD, 0xFF}},
    {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
};

// Letters cycle from a to z, so a lost or shifted byte changes the text and the comparison with
// `back` catches it.
std::string TextOf(std::size_t length) {
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

TEST(Archive, StringsAreWrittenInTheirLengthFormAndReadBack) {
    for (const StringForm& form : kStringForms) {
        SCOPED_TRACE(form.length);
        const std::string text = TextOf(form.length);
        ArchiveWriter out;
        ASSERT_TRUE(out.WriteString(text));
        // The prefix followed by the text is both what the writer must produce and what the reader
        // is given.
        const std::vector<std::uint8_t> expected = HandBytes{}.Raw(form.prefix).Raw(text).bytes;
        EXPECT_EQ(out.Bytes(), expected);

        ArchiveReader in(expected.data(), expected.size());
        std::string back;
        ASSERT_TRUE(in.ReadString(back));
        EXPECT_EQ(back, text);
        // Nothing may be left over, so the reader must have taken the whole prefix as the length
        // and exactly that many text bytes.
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(Archive, NumbersAreLittleEndian) {
    ArchiveWriter out;
    out.WriteInt32(-2);
    out.WriteInt32(0x01020304);
    out.WriteDouble(1.0);
    out.WriteDouble(-0.5);
    // -2 is stored as FE FF FF FF and 0x01020304 as 04 03 02 01, lowest byte first; the two
    // doubles follow in the same order.
    const std::vector<std::uint8_t> expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01,
                                                0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                                                0, 0, 0, 0, 0, 0, 0xE0, 0xBF};
    EXPECT_EQ(out.Bytes(), expected);
    ArchiveReader in(expected.data(), expected.size());
    std::int32_t a = 0, b = 0;
    double c = 0, d = 0;
    ASSERT_TRUE(in.ReadInt32(a) && in.ReadInt32(b) && in.ReadDouble(c) && in.ReadDouble(d));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x01020304);
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(d, -0.5);
}

// Forms the writer never produces but the reader must take: a 64-bit length behind the 32-bit
// escape, and 16-bit characters, whose count is in 16-bit units, converted to UTF-8, with a
// surrogate pair joined into one four-byte character.
TEST(Archive, OtherStringFormsAreAccepted) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const Case cases[] = {
        {"64-bit length", HandBytes{}.U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFF).U64(3).Raw("abc").bytes, "abc"},
        {"wide, byte length", HandBytes{}.U8(0xFF).U16(0xFFFE).U8(2).U16('A').U16(0xE9).bytes, "A\xC3\xA9"},
        {"wide, surrogate pair", HandBytes{}.U8(0xFF).U16(0xFFFE).U8(2).U16(0xD83D).U16(0xDE00).bytes,
         "\xF0\x9F\x98\x80"},
        {"wide, word length", HandBytes{}.U8(0xFF).U16(0xFFFE).U8(0xFF).U16(1).U16(0x3042).bytes, "\xE3\x81\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveReader in(c.bytes.data(), c.bytes.size());
        std::string text;
        ASSERT_TRUE(in.ReadString(text));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

// Each case is cut short, claims more than there is, or holds an unpaired surrogate; huge lengths
// must be refused by comparing them with what remains.
TEST(Archive, LengthsBeyondTheDataAreRefusedWithoutReading) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"byte length, one short", HandBytes{}.U8(4).Raw("abc").bytes},
        {"word length cut", HandBytes{}.U8(0xFF).U8(0x10).bytes},
        {"word length, short", HandBytes{}.U8(0xFF).U16(0x1000).Raw("abc").bytes},
        {"dword length huge", HandBytes{}.U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFE).Raw("abc").bytes},
        {"qword length huge", HandBytes{}.U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFF).U64(~0ull).Raw("abc").bytes},
        {"qword length cut", HandBytes{}.U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFF).U32(3).bytes},
        {"wide, odd byte short", HandBytes{}.U8(0xFF).U16(0xFFFE).U8(2).U16('A').U8('B').bytes},
        {"wide, huge", HandBytes{}.U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFF).U32(0x80000000).bytes},
        {"wide, lone high surrogate", HandBytes{}.U8(0xFF).U16(0xFFFE).U8(1).U16(0xD800).bytes},
        {"wide, lone low surrogate", HandBytes{}.U8(0xFF).U16(0xFFFE).U8(2).U16(0xDC00).U16('A').bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveReader in(c.bytes.data(), c.bytes.size());
        // Starting from "kept" shows that a failed read does not touch the target, and a full
        // Remaining shows that a partly read prefix is not consumed.
        std::string text = "kept";
        EXPECT_FALSE(in.ReadString(text));
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(in.Remaining(), c.bytes.size());
    }
}

// Three bytes are too few for each read; each must fail, leave its target at 7 and take nothing,
// so that the later reads still see all three bytes.
TEST(Archive, ShortNumbersAreRefused) {
    const std::uint8_t three[3] = {1, 2, 3};
    ArchiveReader in(three, sizeof three);
    std::int32_t i = 7;
    double d = 7;
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(in.ReadInt32(i));
    EXPECT_FALSE(in.ReadDouble(d));
    EXPECT_FALSE(in.ReadBytes(4, bytes));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(in.Remaining(), 3u);
}

}  // namespace
