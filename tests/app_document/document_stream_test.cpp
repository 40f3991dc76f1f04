/*
 * Checks the document stream's stored layout: two zoom factors, the extent, pan, tilt, zoom, the
 * view text with its length prefix, the wide-mode value, then a picture count and its bytes. The
 * expected bytes are built by hand in that order and compared with WriteDocumentStream, and the
 * results are read back. A count of zero or less means no picture, while a non-finite or
 * non-positive zoom factor, a non-finite angle or a negative extent refuses the whole stream.
 */
#include "document_stream.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A write failure is reported without stopping the test, and the bytes are then whatever the
// writer left.
std::vector<std::uint8_t> Written(const DocumentStream& s) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(WriteDocumentStream(s, bytes));
    return bytes;
}

// Fields written one by one in their stored order, up to and including the view text.
HandBytes HeadBytes(const DocumentStream& s, const std::vector<std::uint8_t>& textPrefix) {
    // The extents are cast to unsigned, so a negative extent is stored as its 32-bit two's
    // complement, which the refusal cases rely on.
    HandBytes h;
    h.F64(s.zoomFactorX).F64(s.zoomFactorY).U32(static_cast<std::uint32_t>(s.extentCx))
        .U32(static_cast<std::uint32_t>(s.extentCy)).F64(s.pan).F64(s.tilt).F64(s.zoom);
    h.Raw(textPrefix).Raw(s.viewText);
    return h;
}

TEST(DocumentStream, FieldsAreStoredInTheirOrder) {
    DocumentStream s;
    s.zoomFactorX = 1.25;
    s.zoomFactorY = 0.75;
    s.extentCx = 12345;
    s.extentCy = 6789;
    s.pan = 0.5;
    s.tilt = -0.25;
    s.zoom = 2.0;
    s.viewText = "<a/>";
    s.wideMode = 1;
    s.picture = {0xFF, 0xD8, 0x01, 0x02};
    // {4} is the one-byte length of "<a/>"; then wideMode 1, a count of 4 and the four picture
    // bytes.
    const auto expected = HeadBytes(s, {4}).U32(1).U32(4).Raw(s.picture).bytes;
    EXPECT_EQ(Written(s), expected);

    DocumentStream back;
    ASSERT_TRUE(ReadDocumentStream(expected.data(), expected.size(), back));
    // Comparing the rewritten bytes checks every field at once, and nothing written is dropped on
    // reading.
    EXPECT_EQ(Written(back), expected);
}

TEST(DocumentStream, NoPictureBytesFollowACountOfZeroOrLess) {
    DocumentStream s;
    s.viewText = "";
    const auto zero = HeadBytes(s, {0}).U32(0).U32(0).bytes;
    EXPECT_EQ(Written(s), zero);
    // 0xFFFFFFFF and 0x80000000 are negative as signed 32-bit counts; like 0 they must be read as
    // no picture, with no bytes after them.
    for (std::uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        SCOPED_TRACE(count);
        const auto bytes = HeadBytes(s, {0}).U32(0).U32(count).bytes;
        DocumentStream back;
        // A leftover byte here shows whether the reader clears the picture or leaves it as it was.
        back.picture = {1};
        ASSERT_TRUE(ReadDocumentStream(bytes.data(), bytes.size(), back));
        EXPECT_TRUE(back.picture.empty());
    }
}

TEST(DocumentStream, NumbersThatCannotDescribeADocumentAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        void (*spoil)(DocumentStream&, double, double);
    };
    // The writer still stores each spoiled value, because Written expects success, so only the
    // reader refuses it.
    const Case cases[] = {
        {"zoom factor x NaN", [](DocumentStream& s, double n, double) { s.zoomFactorX = n; }},
        {"zoom factor y 0", [](DocumentStream& s, double, double) { s.zoomFactorY = 0; }},
        {"zoom factor x negative", [](DocumentStream& s, double, double) { s.zoomFactorX = -1; }},
        {"pan infinite", [](DocumentStream& s, double, double i) { s.pan = i; }},
        {"tilt NaN", [](DocumentStream& s, double n, double) { s.tilt = n; }},
        {"zoom infinite", [](DocumentStream& s, double, double i) { s.zoom = -i; }},
        {"extent cx negative", [](DocumentStream& s, double, double) { s.extentCx = -1; }},
        {"extent cy negative", [](DocumentStream& s, double, double) { s.extentCy = -8000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentStream s;
        s.viewText = "x";
        c.spoil(s, nan, inf);
        const auto bytes = Written(s);
        DocumentStream back;
        // A refused read must leave the target untouched, including fields it could already have
        // read.
        back.viewText = "kept";
        EXPECT_FALSE(ReadDocumentStream(bytes.data(), bytes.size(), back));
        EXPECT_EQ(back.viewText, "kept");
    }
}

}  // namespace
