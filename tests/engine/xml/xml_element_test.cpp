/*
 * Checks how XmlElement stores values as repeated descendant elements of one name, how it renders
 * its text, and how long elements stay usable. Reads match every descendant of the name in
 * document order, skip the first start matches, fill at most count slots and return how many
 * matches remain from start. Writes remove the existing matches and append new elements at the
 * end, and refuse values and names that could not be read back, leaving the earlier values in
 * place. The fixture parses a text and keeps both the document and its root, while Point is a
 * small PersistentObject used for nested objects. The last tests show that held elements outlive
 * removal of their nodes and keep their document alive, and that elements of a document whose load
 * failed report failure.
 */
#include "xml/persistent_object.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A document parsed from `text` with its root element at hand.
class XmlElementTest : public ::testing::Test {
protected:
    // ASSERT_* in this void helper only returns from the helper, so the calling test goes on after
    // a failure. Calling Parse again replaces both held references.
    void Parse(const char* text) {
        document = Ref<XmlDocument>::Adopt(ParseXmlDocument(text));
        ASSERT_TRUE(document);
        root = Ref<XmlElement>::Adopt(document->GetRoot());
        ASSERT_TRUE(root);
    }
    std::string RootText() const {
        // The element's GetXmlText returns the length without a terminating zero, unlike the
        // document's. One extra byte is allocated for the zero and then cut off.
        const int length = root->GetXmlText(nullptr, 0);
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        root->GetXmlText(text.data(), static_cast<int>(text.size()));
        text.resize(static_cast<std::size_t>(length));
        return text;
    }

    Ref<XmlDocument> document;
    Ref<XmlElement> root;
};

TEST_F(XmlElementTest, DoublesAreWrittenWithFifteenDecimals) {
    Parse("<r/>");
    const double values[] = {0.3, 1.5707963267948966};
    ASSERT_EQ(root->WriteDoubles("d", values, 2), 1);
    // Fifteen digits follow the point: 1.5707963267948966 rounds up to 1.570796326794897, and 0.3
    // is padded with zeros.
    EXPECT_EQ(RootText(), "<r><d>0.300000000000000</d><d>1.570796326794897</d></r>");
}

TEST_F(XmlElementTest, WriteReplacesEveryMatchAndAppendsAtTheEnd) {
    Parse("<r><nLensType>1</nLensType><a>x</a><nLensType>2</nLensType><b/></r>");
    const std::int32_t value = 5;
    // Both nLensType elements are removed, and the single new one goes after <b/>, at the end of
    // the root.
    ASSERT_EQ(root->WriteInts("nLensType", &value, 1), 1);
    EXPECT_EQ(RootText(), "<r><a>x</a><b/><nLensType>5</nLensType></r>");
}

TEST_F(XmlElementTest, ReadIntsCountsFromTheStartAndFillsAtMostCount) {
    Parse("<r><dCurveArray>10</dCurveArray><dCurveArray>20</dCurveArray><dCurveArray>30</dCurveArray></r>");
    struct Case { int count; int start; int result; std::vector<std::int32_t> filled; };
    // Fields are count, start, the expected return and the four slots afterwards. The return
    // counts every match from start on, whatever count is. With count 1 and start 0, only 10 is
    // stored but 3 is returned; with count 0, nothing is stored.
    const Case cases[] = {
        {1, 0, 3, {10, -1, -1, -1}},
        {4, 0, 3, {10, 20, 30, -1}},
        {4, 1, 2, {20, 30, -1, -1}},
        {4, 2, 1, {30, -1, -1, -1}},
        {4, 3, 0, {-1, -1, -1, -1}},
        {4, 7, 0, {-1, -1, -1, -1}},
        {0, 0, 3, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> values(4, -1);
        EXPECT_EQ(root->ReadInts("dCurveArray", values.data(), c.count, c.start), c.result) << c.count << ' ' << c.start;
        EXPECT_EQ(values, c.filled) << c.count << ' ' << c.start;
    }
    std::int32_t value = -1;
    EXPECT_EQ(root->ReadInts("missing", &value, 1, 0), 0);
    // A null name gives -1, while a name with no matches gives 0.
    EXPECT_EQ(root->ReadInts(nullptr, &value, 1, 0), -1);
    EXPECT_EQ(root->ReadInts("dCurveArray", &value, 1, -1), -1);  // a negative start would read before the array
    EXPECT_EQ(value, -1);
}

TEST_F(XmlElementTest, ReadDoublesFromBeyondTheLastMatchChangesNothing) {
    std::string text = "<r>";
    for (int i = 0; i <= 10; ++i) text += "<dCurveArray>" + std::to_string(i) + ".5</dCurveArray>";
    Parse((text + "</r>").c_str());
    double values[11];
    for (double& v : values) v = -7;
    // There are 11 matches, numbered 0 to 10, so start 11 is one past the last; it returns 0 and
    // writes nothing.
    EXPECT_EQ(root->ReadDoubles("dCurveArray", values, 11, 11), 0);
    for (double v : values) EXPECT_EQ(v, -7);
    // From start 9 two matches remain, 9.5 and 10.5, and the slots after them keep -7.
    EXPECT_EQ(root->ReadDoubles("dCurveArray", values, 11, 9), 2);
    EXPECT_EQ(values[0], 9.5);
    EXPECT_EQ(values[1], 10.5);
    EXPECT_EQ(values[2], -7);
}

TEST_F(XmlElementTest, TextsConvertLikeTheCLibrary) {
    // Conversion behaves as strtol and strtod would: leading spaces and a sign are accepted,
    // trailing junk is ignored, and text with no number, or no text at all, becomes 0. "2.5e1x"
    // gives 25.
    Parse("<r><i>  -17abc</i><i>+8</i><i>none</i><i></i><d> 2.5e1x</d><d>1e-3</d><d>junk</d></r>");
    std::int32_t ints[4] = {9, 9, 9, 9};
    ASSERT_EQ(root->ReadInts("i", ints, 4, 0), 4);
    EXPECT_EQ(ints[0], -17);
    EXPECT_EQ(ints[1], 8);
    EXPECT_EQ(ints[2], 0);
    EXPECT_EQ(ints[3], 0);
    double doubles[3] = {9, 9, 9};
    ASSERT_EQ(root->ReadDoubles("d", doubles, 3, 0), 3);
    EXPECT_EQ(doubles[0], 25.0);
    EXPECT_EQ(doubles[1], 1e-3);
    EXPECT_EQ(doubles[2], 0.0);
}

TEST_F(XmlElementTest, NonFiniteTextsFailTheDoubleReadAndChangeNothing) {
    for (const char* bad : {"nan", "inf", "-infinity", "1e999", "-1e400"}) {
        Parse(("<r><d>1.5</d><d>" + std::string(bad) + "</d></r>").c_str());
        double values[2] = {-7, -7};
        // The second text is non-finite or overflows, so the whole read returns -1 and leaves both
        // slots as they were, the slot for the finite first value included.
        EXPECT_EQ(root->ReadDoubles("d", values, 2, 0), -1) << bad;
        EXPECT_EQ(values[0], -7) << bad;
        EXPECT_EQ(values[1], -7) << bad;
        // Reading only the good first one is fine.
        EXPECT_EQ(root->ReadDoubles("d", values, 1, 0), 2) << bad;
        EXPECT_EQ(values[0], 1.5) << bad;
    }
}

TEST_F(XmlElementTest, NamesMatchAllDescendantsInDocumentOrder) {
    // The four v elements sit at depths 2, 1, 3 and 2 below the root, yet read back as 1 to 4,
    // i.e. depth-first in document order.
    Parse("<r><a><v>1</v></a><v>2</v><b><c><v>3</v></c><v>4</v></b></r>");
    std::int32_t values[4] = {};
    ASSERT_EQ(root->ReadInts("v", values, 4, 0), 4);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 3);
    EXPECT_EQ(values[3], 4);
    Ref<XmlElement> b = Ref<XmlElement>::Adopt(root->GetElement("b", 0));
    ASSERT_TRUE(b);
    EXPECT_STREQ(b->GetName(), "b");
    // Under b, only the two v elements inside it match.
    EXPECT_EQ(b->ReadInts("v", values, 4, 0), 2);
    EXPECT_EQ(values[0], 3);
    // The element itself is not among its matches.
    EXPECT_EQ(b->ReadInts("b", values, 4, 0), 0);
}

TEST_F(XmlElementTest, WritingOverADeeperMatchFails) {
    Parse("<r><a><v>1</v></a><v>2</v></r>");
    const std::int32_t value = 9;
    // The root has a direct v and a deeper one under a; the write returns 0, and the text shows
    // nothing was removed or added.
    EXPECT_EQ(root->WriteInts("v", &value, 1), 0);
    EXPECT_EQ(RootText(), "<r><a><v>1</v></a><v>2</v></r>");
    // Removal goes in document order and stops at the first deeper match.
    Parse("<r><v>0</v><a><v>1</v></a><v>2</v></r>");
    EXPECT_EQ(root->RemoveAll("v"), 0);
    // The first direct v is gone and the later direct v remains, so a stopped removal is partial,
    // whereas the refused write changed nothing.
    EXPECT_EQ(RootText(), "<r><a><v>1</v></a><v>2</v></r>");
}

TEST_F(XmlElementTest, ReadStringsPacksTextsWhileTheyFit) {
    struct Case { const char* xml; int size; int start; int result; std::string buffer; };
    // Fields are the XML, the size passed, start, the expected return and the exact bytes written.
    // Each text that fits is stored with its zero, a text that does not fit is skipped, and when
    // there are matches one more zero closes the buffer. The return is the bytes all texts from
    // start would need. With size 4, "ab\0" takes 3 bytes and the last byte is kept for the
    // closing zero, so "cde" is skipped; the return is still 3 + 4 = 7. With size 3, "abcdef" is
    // skipped but "x\0" fits.
    const Case cases[] = {
        {"<r><s>abc</s></r>", 10, 0, 4, std::string("abc\0\0", 5)},
        {"<r><s></s></r>", 10, 0, 1, std::string("\0\0", 2)},
        {"<r><s>ab</s><s>cde</s></r>", 10, 0, 7, std::string("ab\0cde\0\0", 8)},
        {"<r><s>ab</s><s>cde</s></r>", 4, 0, 7, std::string("ab\0\0", 4)},
        {"<r><s>abcdef</s><s>x</s></r>", 3, 0, 9, std::string("x\0\0", 3)},
        {"<r><s>abcdef</s></r>", 3, 0, 7, std::string("\0", 1)},
        {"<r><s>ab</s><s>cde</s></r>", 10, 1, 4, std::string("cde\0\0", 5)},
        {"<r><s>ab</s><x><s>deep</s></x></r>", 10, 0, 8, std::string("ab\0deep\0\0", 9)},
    };
    for (const Case& c : cases) {
        Parse(c.xml);
        std::string buffer(16, '#');
        EXPECT_EQ(root->ReadStrings("s", buffer.data(), c.size, c.start), c.result) << c.xml << ' ' << c.size;
        EXPECT_EQ(buffer.substr(0, c.buffer.size()), c.buffer) << c.xml << ' ' << c.size;
        // Bytes past the written part must still be '#'.
        EXPECT_EQ(buffer.substr(c.buffer.size()), std::string(16 - c.buffer.size(), '#')) << c.xml;
        // With no buffer the same size is reported, so a caller can ask first and allocate.
        EXPECT_EQ(root->ReadStrings("s", nullptr, 0, c.start), c.result) << c.xml;
    }
    Parse("<r><t>abc</t></r>");
    std::string buffer(8, '#');
    // Without matches the return is 0 and not even a closing zero is written, at start 0 or 1.
    EXPECT_EQ(root->ReadStrings("s", buffer.data(), 7, 0), 0);
    EXPECT_EQ(buffer, std::string(8, '#'));
    EXPECT_EQ(root->ReadStrings("s", buffer.data(), 7, 1), 0);
    EXPECT_EQ(buffer, std::string(8, '#'));
}

TEST_F(XmlElementTest, StringsRoundTripWithMarkupCharactersAndJapanese) {
    Parse("<r/>");
    // Markup characters, both quotes, leading and trailing spaces and a tab must all survive
    // unchanged.
    const char* text = "a<b&c>\"'  標準レンズ \t";
    ASSERT_EQ(root->WriteString("szLensName", text), 1);
    char buffer[64] = {};
    // The return is the text's length plus its terminating zero.
    EXPECT_EQ(root->ReadStrings("szLensName", buffer, 63, 0), static_cast<int>(std::strlen(text)) + 1);
    EXPECT_STREQ(buffer, text);
    EXPECT_NE(RootText().find("a&lt;b&amp;c&gt;"), std::string::npos);
    // A null text writes an empty element, rendered self-closing.
    ASSERT_EQ(root->WriteString("szLensName", nullptr), 1);
    EXPECT_EQ(RootText(), "<r><szLensName/></r>");
}

TEST_F(XmlElementTest, WritesRefuseWhatCouldNotBeReadBackAndKeepTheOldValues) {
    Parse("<r><d>1.000000000000000</d><s>old</s></r>");
    const double bad[] = {2.0, std::numeric_limits<double>::quiet_NaN()};
    // The first value, 2.0, is valid, yet the NaN after it makes the whole write fail, so the old
    // d stays.
    EXPECT_EQ(root->WriteDoubles("d", bad, 2), 0);
    const double infinite = std::numeric_limits<double>::infinity();
    EXPECT_EQ(root->WriteDoubles("d", &infinite, 1), 0);
    EXPECT_EQ(root->WriteString("s", "\xff\xfe"), 0);       // not UTF-8
    EXPECT_EQ(root->WriteString("s", "bell\x07"), 0);       // not an XML character
    EXPECT_EQ(root->WriteString("s", "\xed\xa0\x80"), 0);   // an encoded surrogate
    const std::int32_t one = 1;
    // Names that are empty, contain a space, start with a digit, carry a prefix or contain markup
    // characters are refused.
    for (const char* name : {"", "a b", "1x", "p:x", "<x>", "x&y"}) EXPECT_EQ(root->WriteInts(name, &one, 1), 0) << name;
    EXPECT_EQ(root->WriteInts(nullptr, &one, 1), 0);
    EXPECT_EQ(root->WriteInts("d", nullptr, 1), 0);
    EXPECT_EQ(root->WriteInts("d", &one, -1), 0);
    // After all these refused writes, the text is exactly what was parsed.
    EXPECT_EQ(RootText(), "<r><d>1.000000000000000</d><s>old</s></r>");
    // An empty array removes the values.
    EXPECT_EQ(root->WriteInts("d", nullptr, 0), 1);
    EXPECT_EQ(RootText(), "<r><s>old</s></r>");
}

TEST_F(XmlElementTest, GetXmlTextZeroFillsAndCutsToTheBuffer) {
    Parse("<r><a>12</a></r>");
    const std::string whole = "<r><a>12</a></r>";
    struct Case { int size; std::string expected; };
    // Fields are the size passed and the bytes written. The return is always the full 16-byte
    // length. At most size bytes are written, ending in a zero, and any room past the text is
    // zero-filled: size 16 holds 15 characters plus the zero, and size 1 holds only the zero.
    const Case cases[] = {
        {32, whole + std::string(32 - whole.size(), '\0')},
        {17, whole + std::string(1, '\0')},
        {16, whole.substr(0, 15) + std::string(1, '\0')},
        {5, std::string("<r><") + std::string(1, '\0')},
        {1, std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        std::string buffer(40, '#');
        EXPECT_EQ(root->GetXmlText(buffer.data(), c.size), static_cast<int>(whole.size())) << c.size;
        EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected) << c.size;
        EXPECT_EQ(buffer.substr(c.expected.size()), std::string(40 - c.expected.size(), '#')) << c.size;
    }
    std::string untouched(8, '#');
    // Size 0 writes nothing, not even a zero, and still reports 16.
    EXPECT_EQ(root->GetXmlText(untouched.data(), 0), static_cast<int>(whole.size()));
    EXPECT_EQ(untouched, std::string(8, '#'));
}

// A nested object as it would be stored by a lens model or the panorama record.
class Point final : public PersistentObject {
public:
    Point(std::int32_t px, std::int32_t py) : x(px), y(py) {}
    int ReadXml(XmlElement* e) override {
        // Reading succeeds only if both x and y are found.
        return e->ReadInts("x", &x, 1, 0) > 0 && e->ReadInts("y", &y, 1, 0) > 0 ? 1 : 0;
    }
    int WriteXml(XmlElement* e) const override {
        // When failWrite is set, the write stops after x, standing for an object that fails
        // partway; && turns the result into 1 or 0.
        return e->WriteInts("x", &x, 1) && (failWrite ? 0 : e->WriteInts("y", &y, 1));
    }
    // 8 equals the bytes of the two int32 fields.
    int GetParameterBlockSize() const override { return 8; }
    std::int32_t x, y;
    bool failWrite = false;
};

TEST_F(XmlElementTest, ObjectsAreWrittenAsNestedElementsAndReadBack) {
    Parse("<r><keep/></r>");
    Point a(1, 2), b(-3, 4);
    PersistentObject* out[] = {&a, &b};
    // Each object becomes a pt element holding its own x and y, appended after the existing keep.
    ASSERT_EQ(root->WriteObjects("pt", out, 2), 1);
    EXPECT_EQ(RootText(), "<r><keep/><pt><x>1</x><y>2</y></pt><pt><x>-3</x><y>4</y></pt></r>");
    Point c(0, 0), d(0, 0), e(7, 7);
    PersistentObject* in[] = {&c, &d, &e};
    // Only two pt elements exist, so two objects are read and e keeps 7. From start 1, the second
    // pt goes into c.
    EXPECT_EQ(root->ReadObjects("pt", in, 3, 0), 2);
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(c.y, 2);
    EXPECT_EQ(d.x, -3);
    EXPECT_EQ(d.y, 4);
    EXPECT_EQ(e.x, 7);
    EXPECT_EQ(root->ReadObjects("pt", in, 3, 1), 1);
    EXPECT_EQ(c.x, -3);

    // A failing object ends the write; the objects written before it stay.
    b.failWrite = true;
    EXPECT_EQ(root->WriteObjects("pt", out, 2), 0);
    // The old pt elements are gone and the first object was rewritten, but nothing of the failing
    // second object remains, not even its x.
    EXPECT_EQ(RootText(), "<r><keep/><pt><x>1</x><y>2</y></pt></r>");
}

TEST_F(XmlElementTest, ElementsStayUsableAfterTheirNodesOrDocumentGo) {
    Parse("<r><v>1</v><w><v>2</v></w></r>");
    Ref<XmlElement> held = Ref<XmlElement>::Adopt(root->GetElement("w", 0));
    ASSERT_TRUE(held);
    const std::int32_t value = 5;
    // w is taken out of the tree while held still refers to it.
    ASSERT_EQ(root->RemoveAll("w"), 1);
    std::int32_t read = 0;
    EXPECT_EQ(held->ReadInts("v", &read, 1, 0), 1);  // the removed node is still there for its holder
    EXPECT_EQ(read, 2);
    // Writing into the detached node succeeds and does not reach the document: the root still
    // finds only its own v.
    EXPECT_EQ(held->WriteInts("v", &value, 1), 1);
    EXPECT_EQ(root->ReadInts("v", &read, 1, 0), 1);

    // The elements keep their document alive.
    XmlDocument* raw = document.release();
    EXPECT_EQ(raw->Release(), 2);
    held.reset();
    // Once held is gone, root alone keeps the document, and its tree still answers with 1.
    EXPECT_EQ(root->ReadInts("v", &read, 1, 0), 1);
    EXPECT_EQ(read, 1);
}

TEST(XmlElement, ElementsOfAReloadedOrFailedDocumentStaySafe) {
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_TRUE(document);
    ASSERT_EQ(document->CreateRoot("r"), 1);
    Ref<XmlElement> old = Ref<XmlElement>::Adopt(document->GetRoot());
    ASSERT_TRUE(old);
    ASSERT_EQ(document->CreateRoot("s"), 1);  // the old root is replaced but still held
    const std::int32_t value = 3;
    // Writing into the replaced root still succeeds while the document has a tree.
    EXPECT_EQ(old->WriteInts("v", &value, 1), 1);
    document->SetFileName("/nonexistent/folder/file.xml");
    // The failed load leaves the document with no tree.
    EXPECT_NE(document->Load(), 0);
    // Without a tree in the document, the element's operations fail instead of touching freed memory.
    std::int32_t read = 0;
    EXPECT_EQ(old->ReadInts("v", &read, 1, 0), -1);
    EXPECT_EQ(old->WriteInts("v", &value, 1), 0);
    // The element's text can still be rendered after the tree is gone.
    EXPECT_GT(old->GetXmlText(nullptr, 0), 0);
}

TEST(XmlElement, TypeNumbers) {
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(ParseXmlDocument("<r/>"));
    ASSERT_TRUE(document);
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
    // Ids 0 to 20 are tried; the document answers true only to 15, and the element only to 16.
    for (int id = 0; id < 21; ++id) {
        EXPECT_EQ(document->IsKindOf(id), id == 15) << id;
        EXPECT_EQ(root->IsKindOf(id), id == 16) << id;
    }
}

}  // namespace
