/*
 * Checks XmlDocument from creation to disk: making and replacing a root, rendering the tree as
 * text, the size-then-fill protocol of GetXmlText, and the numeric result codes of Load and Save.
 * Files written by Save are declared and encoded as Shift_JIS, and must load back, resave byte for
 * byte, and pass xmllint and iconv when those tools exist. Text rendered in memory declares UTF-8,
 * and ParseXmlDocument takes its input as UTF-8 whatever it declares, while a file is read in its
 * declared encoding. DocumentText and ReadName wrap the two-call text protocol and the first
 * string under the root, returning marker strings on failure. The last tests require entity
 * tricks, broken and oversized inputs to be refused within a second, and require a failed save to
 * leave the earlier file as it was.
 */
#include "xml/xml_document.h"
#include "xml/xml_element.h"
#include "xml/xml_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using xml_test::ReadBytes;
using xml_test::TempFolder;
using xml_test::WriteBytes;

// Every file Save writes starts with exactly these bytes, followed by a line feed.
const std::string kDeclaration = "<?xml version='1.0' encoding='Shift_JIS'?>";
// What the text of a document in memory declares.
const std::string kTextDeclaration = "<?xml version='1.0' encoding='UTF-8'?>";
// "標準レンズ" in UTF-8 and in Shift_JIS.
const std::string kNameUtf8 = "\xe6\xa8\x99\xe6\xba\x96\xe3\x83\xac\xe3\x83\xb3\xe3\x82\xba";
const std::string kNameShiftJis = "\x95\x57\x8f\x80\x83\x8c\x83\x93\x83\x59";

// ASCII text as UTF-16LE bytes, with a byte order mark when `bom`.
std::string Utf16Le(const std::string& ascii, bool bom = true) {
    // Each ASCII byte is followed by a zero byte, forming its UTF-16LE code unit, so "<r" becomes
    // '<', 0, 'r', 0. The leading FF FE is the little-endian byte order mark, and passing bom as
    // false lets a later piece be appended without a second mark.
    std::string bytes = bom ? std::string("\xff\xfe") : std::string();
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::string DocumentText(const XmlDocument& document) {
    // Called with no buffer, GetXmlText returns the bytes needed, including the terminating zero.
    // The string is sized to that and filled by a second call, which must report the same count.
    const int needed = document.GetXmlText(nullptr, 0);
    // A non-positive size or a short fill becomes a marker string that no expected text equals, so
    // the comparison shows the failure.
    if (needed <= 0) return "<failed>";
    std::string text(static_cast<std::size_t>(needed), '#');
    if (document.GetXmlText(text.data(), needed) != needed) return "<failed>";
    text.pop_back();  // the terminating zero
    return text;
}

std::string ReadName(XmlDocument& document, const char* name) {
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document.GetRoot());
    if (!root) return "<no root>";
    // ReadStrings packs the texts with zeros between them. Because the buffer starts zeroed and
    // only 256 of its 300 bytes are offered, reading it as a C string yields the first text alone.
    char buffer[300] = {};
    if (root->ReadStrings(name, buffer, 256, 0) <= 0) return "<missing>";
    return buffer;
}

TEST(XmlDocument, NewDocumentHoldsOnlyTheDeclaration) {
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetRoot(), nullptr);
    EXPECT_EQ(DocumentText(*document), kTextDeclaration + "\n");
    // A name with a space is not a valid XML name, so CreateRoot returns 0 and there is still no
    // root; 1 means success.
    EXPECT_EQ(document->CreateRoot("bad name"), 0);
    ASSERT_EQ(document->CreateRoot("Root"), 1);
    // An empty root is rendered self-closing, and the rendering ends with a line feed after it.
    EXPECT_EQ(DocumentText(*document), kTextDeclaration + "\n<Root/>\n");
    // A new root replaces the previous one.
    ASSERT_EQ(document->CreateRoot("Other"), 1);
    EXPECT_EQ(DocumentText(*document), kTextDeclaration + "\n<Other/>\n");
}

TEST(XmlDocument, TextOfADocumentDeclaresTheEncodingItIsIn) {
    // The text is UTF-8; a reader that honours the declaration (a file, xmllint, iconv) must get
    // the same name back, so the declaration must say UTF-8, not the encoding files are saved in.
    Ref<XmlDocument> created = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_EQ(created->CreateRoot("r"), 1);
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(created->GetRoot());
    ASSERT_EQ(root->WriteString("szLensName", kNameUtf8.c_str()), 1);
    const std::string text = DocumentText(*created);
    // rfind from position 0 can only match at index 0, so this checks that the text starts with
    // the declaration and a line feed.
    EXPECT_EQ(text.rfind(kTextDeclaration + "\n", 0), 0u) << text;
    EXPECT_NE(text.find(kNameUtf8), std::string::npos);

    TempFolder folder;
    const std::string path = folder.File("text.xml");
    // The rendered bytes are written unchanged and reopened as a file, so the loader reads them
    // under the UTF-8 declaration they carry.
    WriteBytes(path, text);
    Ref<XmlDocument> loaded = Ref<XmlDocument>::Adopt(OpenXmlDocument(path.c_str()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ReadName(*loaded, "szLensName"), kNameUtf8);
}

TEST(XmlDocument, GetXmlTextReportsTheSizeAndRefusesASmallBuffer) {
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(ParseXmlDocument("<r><a>1</a></r>"));
    ASSERT_TRUE(document);
    const std::string text = "<r><a>1</a></r>\n";
    // The rendering is the 16 bytes of "<r><a>1</a></r>\n", so 17 is reported, counting the zero.
    EXPECT_EQ(document->GetXmlText(nullptr, 0), static_cast<int>(text.size()) + 1);
    std::string buffer(40, '#');
    // A 16-byte buffer has no room for the zero: the call returns 0 and writes nothing, as the
    // untouched '#' bytes show.
    EXPECT_EQ(document->GetXmlText(buffer.data(), static_cast<int>(text.size())), 0);
    EXPECT_EQ(buffer, std::string(40, '#'));
    EXPECT_EQ(document->GetXmlText(buffer.data(), 40), static_cast<int>(text.size()) + 1);
    EXPECT_EQ(buffer.substr(0, text.size() + 1), text + std::string(1, '\0'));
}

TEST(XmlDocument, LoadAndSaveResultCodes) {
    TempFolder folder;
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_TRUE(document);
    ASSERT_EQ(document->CreateRoot("r"), 1);
    EXPECT_EQ(document->Save(), 1);  // no name
    EXPECT_EQ(document->Load(), 2);  // no name
    document->SetFileName(folder.File("missing.xml").c_str());
    // Loading a file that does not exist returns 1 and also drops the tree. Afterwards there is no
    // root, Save fails with 1, and CreateRoot can no longer make one.
    EXPECT_EQ(document->Load(), 1);  // 0x80070001
    EXPECT_FALSE(document->HasTree());
    EXPECT_EQ(document->GetRoot(), nullptr);
    EXPECT_EQ(document->Save(), 1);  // no tree after the failed load
    EXPECT_EQ(document->CreateRoot("r"), 0);
    EXPECT_EQ(OpenXmlDocument(folder.File("missing.xml").c_str()), nullptr);
    EXPECT_EQ(OpenXmlDocument(""), nullptr);

    Ref<XmlDocument> fresh = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_EQ(fresh->CreateRoot("r"), 1);
    fresh->SetFileName(folder.File("no/such/folder.xml").c_str());
    // A path inside a folder that does not exist makes Save return 3.
    EXPECT_EQ(fresh->Save(), 3);
    fresh->SetFileName(folder.Path().c_str());  // a folder is not a file
    // A folder path fails both ways; only a non-zero code is required, not a particular one.
    EXPECT_NE(fresh->Save(), 0);
    EXPECT_NE(fresh->Load(), 0);
}

TEST(XmlDocument, SavedValuesLoadBackAndTheFileIsDeclaredShiftJis) {
    TempFolder folder;
    const std::string path = folder.File("values.xml");
    {
        Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
        ASSERT_EQ(document->CreateRoot("Values"), 1);
        Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
        // The minimum int32 is spelled -2147483647 - 1 because the literal 2147483648 does not fit
        // a 32-bit int before negation.
        const std::int32_t ints[] = {7, -2147483647 - 1};
        const double doubles[] = {0.3, -1.5707963267948966, 12345.678};
        ASSERT_EQ(root->WriteInts("nValue", ints, 2), 1);
        ASSERT_EQ(root->WriteDoubles("dValue", doubles, 3), 1);
        ASSERT_EQ(root->WriteString("szName", kNameUtf8.c_str()), 1);
        document->SetFileName(path.c_str());
        ASSERT_EQ(document->Save(), 0);
    }
    const std::string bytes = ReadBytes(path);
    // The file starts with the Shift_JIS declaration and a line feed, holds the name in Shift_JIS
    // bytes, and has no UTF-8 copy of it, so the conversion happened on save.
    EXPECT_EQ(bytes.substr(0, kDeclaration.size() + 1), kDeclaration + "\n");
    EXPECT_NE(bytes.find("<szName>" + kNameShiftJis + "</szName>"), std::string::npos);
    EXPECT_EQ(bytes.find(kNameUtf8), std::string::npos);

    Ref<XmlDocument> loaded = Ref<XmlDocument>::Adopt(OpenXmlDocument(path.c_str()));
    ASSERT_TRUE(loaded);
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(loaded->GetRoot());
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->GetName(), "Values");
    std::int32_t ints[2] = {};
    double doubles[3] = {};
    EXPECT_EQ(root->ReadInts("nValue", ints, 2, 0), 2);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], -2147483647 - 1);
    EXPECT_EQ(root->ReadDoubles("dValue", doubles, 3, 0), 3);
    // 0.3 and 12345.678 are written with fifteen decimals and parse back to the same doubles, so
    // they are compared exactly. -π/2 is written rounded to -1.570796326794897, about 3e-16 away,
    // so it gets a tolerance.
    EXPECT_EQ(doubles[0], 0.3);
    EXPECT_NEAR(doubles[1], -1.5707963267948966, 1e-15);
    EXPECT_EQ(doubles[2], 12345.678);
    EXPECT_EQ(ReadName(*loaded, "szName"), kNameUtf8);

    // Saving the loaded document again gives the same bytes.
    const std::string again = folder.File("again.xml");
    loaded->SetFileName(again.c_str());
    ASSERT_EQ(loaded->Save(), 0);
    // Comparing whole files shows that a load followed by a save changes no byte, the declaration
    // included.
    EXPECT_EQ(ReadBytes(again), bytes);
}

TEST(XmlDocument, IndependentToolsAcceptTheSavedFile) {
    // GTEST_SKIP reports the test as skipped, not passed, when either tool is absent.
    if (!xml_test::HaveTool("xmllint") || !xml_test::HaveTool("iconv")) GTEST_SKIP() << "xmllint or iconv missing";
    TempFolder folder;
    const std::string path = folder.File("name.xml");
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_EQ(document->CreateRoot("RoundLensProfile"), 1);
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
    // The value mixes the Japanese name, three markup characters and one character Shift_JIS
    // lacks, so one save exercises escaping and character references together.
    ASSERT_EQ(root->WriteString("szLensName", (kNameUtf8 + " <&> \xe2\x82\xac").c_str()), 1);  // € is not in Shift_JIS
    document->SetFileName(path.c_str());
    ASSERT_EQ(document->Save(), 0);
    EXPECT_EQ(xml_test::Run("xmllint --noout '" + path + "' 2>&1"), 0);
    std::string converted;
    // iconv succeeds only if the bytes are valid Shift_JIS. The converted text must hold the
    // markup characters escaped and the euro sign as a numeric character reference.
    ASSERT_EQ(xml_test::Run("iconv -f SHIFT_JIS -t UTF-8 '" + path + "'", &converted), 0);
    EXPECT_NE(converted.find("<szLensName>" + kNameUtf8 + " &lt;&amp;&gt; &#8364;</szLensName>"), std::string::npos)
        << converted;
    std::string parsed;
    // The XPath string() query returns the element's text with escapes and references resolved,
    // which must equal the original UTF-8 value plus xmllint's line feed.
    ASSERT_EQ(xml_test::Run("xmllint --xpath 'string(/RoundLensProfile/szLensName)' '" + path + "'", &parsed), 0);
    EXPECT_EQ(parsed, kNameUtf8 + " <&> \xe2\x82\xac\n");  // xmllint ends its answer with a line feed
    Ref<XmlDocument> loaded = Ref<XmlDocument>::Adopt(OpenXmlDocument(path.c_str()));
    ASSERT_TRUE(loaded);
    // The engine's own loader must recover the same value, with the reference turned back into the
    // character.
    EXPECT_EQ(ReadName(*loaded, "szLensName"), kNameUtf8 + " <&> \xe2\x82\xac");
}

TEST(XmlDocument, LoadingHonoursTheDeclaredEncoding) {
    TempFolder folder;
    struct Case { const char* label; std::string bytes; };
    const std::string body = "<r><szLensName>";
    // Each case holds the same name under another encoding or declaration style: single and double
    // quotes, the SJIS alias, no declaration with UTF-8 bytes, EUC-JP, and UTF-16LE with only a
    // byte order mark to identify it. Every case must read back as kNameUtf8.
    const Case cases[] = {
        {"Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?>\n" + body + kNameShiftJis + "</szLensName></r>"},
        {"SJIS alias", "<?xml version=\"1.0\" encoding=\"SJIS\"?>" + body + kNameShiftJis + "</szLensName></r>"},
        {"UTF-8", "<?xml version='1.0' encoding='UTF-8'?>" + body + kNameUtf8 + "</szLensName></r>"},
        {"undeclared", body + kNameUtf8 + "</szLensName></r>"},
        {"EUC-JP", "<?xml version='1.0' encoding='EUC-JP'?>" + body + "\xc9\xb8\xbd\xe0\xa5\xec\xa5\xf3\xa5\xba" +
                       "</szLensName></r>"},
        {"UTF-16LE with BOM", Utf16Le("<r><szLensName>") + "\x19\x6a\x96\x6e\xec\x30\xf3\x30\xba\x30" +
                                  Utf16Le("</szLensName></r>", false)},
    };
    for (const Case& c : cases) {
        // The same path is rewritten for each case, so each load sees only that case's bytes.
        const std::string path = folder.File("encoded.xml");
        WriteBytes(path, c.bytes);
        Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(OpenXmlDocument(path.c_str()));
        ASSERT_TRUE(document) << c.label;
        EXPECT_EQ(ReadName(*document, "szLensName"), kNameUtf8) << c.label;
    }
    // Bytes that are not in the declared encoding fail the load.
    const std::string path = folder.File("wrong.xml");
    WriteBytes(path, "<?xml version='1.0' encoding='UTF-8'?><r><s>" + kNameShiftJis + "</s></r>");
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    document->SetFileName(path.c_str());
    // Load reports this encoding mismatch as 13.
    EXPECT_EQ(document->Load(), 13);
}

TEST(XmlDocument, ParsedTextsAreTakenAsUtf8WhateverTheyDeclare) {
    // The Shift_JIS declaration is ignored for a text in memory, so the UTF-8 name comes back
    // unchanged.
    const std::string text = kDeclaration + "<r><szLensName>" + kNameUtf8 + "</szLensName></r>";
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(ParseXmlDocument(text.c_str()));
    ASSERT_TRUE(document);
    EXPECT_EQ(ReadName(*document, "szLensName"), kNameUtf8);
    // This declaration names no encoding, and the value has fourteen decimals; it must still read
    // back as exactly 0.5.
    Ref<XmlDocument> compact = Ref<XmlDocument>::Adopt(
        ParseXmlDocument("<?xml version=\"1.0\"?><PanoramaView><dAngleRight>0.50000000000000</dAngleRight></PanoramaView>"));
    ASSERT_TRUE(compact);
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(compact->GetRoot());
    double value = 0;
    EXPECT_EQ(root->ReadDoubles("dAngleRight", &value, 1, 0), 1);
    EXPECT_EQ(value, 0.5);
    // A document's own text parses back to the same document.
    Ref<XmlDocument> created = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    ASSERT_EQ(created->CreateRoot("r"), 1);
    Ref<XmlElement> createdRoot = Ref<XmlElement>::Adopt(created->GetRoot());
    ASSERT_EQ(createdRoot->WriteString("szLensName", kNameUtf8.c_str()), 1);
    // DocumentText's own rendering, with its UTF-8 declaration, must parse back to the same value.
    Ref<XmlDocument> reparsed = Ref<XmlDocument>::Adopt(ParseXmlDocument(DocumentText(*created).c_str()));
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(ReadName(*reparsed, "szLensName"), kNameUtf8);
}

TEST(XmlDocument, WhitespaceBetweenElementsIsNotContent) {
    Ref<XmlDocument> document =
        Ref<XmlDocument>::Adopt(ParseXmlDocument("<r>\n  <a> 1 </a>\n  <s>  x  </s>\n  <e>   </e>\n</r>\n"));
    ASSERT_TRUE(document);
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
    const std::int32_t value = 2;
    // Writing a replaces the existing a and appends the new one after s and e. The rendering has
    // no line breaks between elements.
    ASSERT_EQ(root->WriteInts("a", &value, 1), 1);
    EXPECT_EQ(DocumentText(*document), "<r><s>  x  </s><e>   </e><a>2</a></r>\n");
}

// Each hostile or broken input must be refused quickly, both as a file and as a text.
TEST(XmlDocument, HostileAndBrokenDocumentsFailCleanlyAndFast) {
    // Entity l0 is "ha", and each of l1 to l11 refers to the one before it ten times, so fully
    // expanding l11 would give 10^11 copies of "ha". The case must still fail within a second.
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY l0 'ha'>";
    for (int i = 1; i < 12; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><r><s>&l11;</s></r>";
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<a>";
    for (int i = 0; i < 20000; ++i) deep += "</a>";
    std::string huge = "<r><s>";
    // 5 << 20 is 5,242,880 bytes of text in a single element.
    huge += std::string((std::size_t{5} << 20), 'x');
    huge += "</s></r>";
    struct Case { const char* label; std::string bytes; bool asFileOnly = false; };
    // Every case here must fail, including a DOCTYPE with no declarations, an undeclared entity
    // and the reference &#0;.
    const Case cases[] = {
        {"billion laughs", laughs},
        {"external entity", "<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r><s>&e;</s></r>"},
        {"external subset", "<!DOCTYPE r SYSTEM 'http://example.invalid/r.dtd'><r/>"},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM 'file:///etc/passwd'> %p;]><r/>"},
        {"harmless doctype", "<!DOCTYPE r><r/>"},
        {"undeclared entity", "<r><s>&nope;</s></r>"},
        {"truncated", kDeclaration + "\n<RoundLensProfile><dRadiusRatio>0.3000"},
        {"two roots", "<r/><r/>"},
        {"no root", kDeclaration + "\n"},
        {"empty", ""},
        {"garbage", "\x01\x02\x03 not xml"},
        {"bad character reference", "<r>&#0;</r>"},
        {"deep nesting", deep},
        {"huge", huge},
        // A text in memory is UTF-8 whatever it declares; only a file is read in its encoding.
        {"unknown encoding", "<?xml version='1.0' encoding='no-such-encoding'?><r/>", true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const std::string path = folder.File("hostile.xml");
        WriteBytes(path, c.bytes);
        Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
        document->SetFileName(path.c_str());
        const int result = document->Load();
        EXPECT_NE(result, 0) << c.label;
        // Load may report 13 or 8 for these, and no other code.
        EXPECT_TRUE(result == 13 || result == 8) << c.label << " gave " << result;
        EXPECT_EQ(document->GetRoot(), nullptr) << c.label;
        // ParseXmlDocument takes a C string, so an input holding a zero byte would be cut short
        // and is skipped. The empty input and cases marked file-only are skipped as well.
        if (!c.asFileOnly && c.bytes.find('\0') == std::string::npos && !c.bytes.empty()) {
            XmlDocument* parsed = ParseXmlDocument(c.bytes.c_str());
            EXPECT_EQ(parsed, nullptr) << c.label;
            // Releasing an unexpected document keeps a failing case from leaking it.
            if (parsed != nullptr) parsed->Release();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The one-second limit covers writing, loading and parsing each case together.
        EXPECT_LT(seconds, 1.0) << c.label;
    }
    EXPECT_EQ(ParseXmlDocument(nullptr), nullptr);
}

TEST(XmlDocument, AFailedSaveLeavesTheOldFileIntact) {
    TempFolder folder;
    const std::string path = folder.File("keep.xml");
    WriteBytes(path, "old contents");
    Ref<XmlDocument> document = Ref<XmlDocument>::Adopt(CreateXmlDocument());
    // A valid XML name that Shift_JIS cannot spell ("ré") cannot be saved.
    ASSERT_EQ(document->CreateRoot("r\xc3\xa9"), 1);
    document->SetFileName(path.c_str());
    // Save fails because the root's name cannot be written in Shift_JIS.
    EXPECT_NE(document->Save(), 0);
    // The earlier file keeps its exact bytes after the failed save.
    EXPECT_EQ(ReadBytes(path), "old contents");
    // No temporary file is left behind.
    std::string listing;
    // ls -A also lists names starting with a dot, so a hidden temporary file would show up too;
    // the only entry must be keep.xml.
    xml_test::Run("ls -A '" + folder.Path() + "'", &listing);
    EXPECT_EQ(listing, "keep.xml\n");
}

}  // namespace
