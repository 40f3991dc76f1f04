/*
 * Binds a libxml2 tree (XmlDom) to a file-backed object. Load reads the whole file and swaps in a
 * freshly parsed tree. Save serialises the tree behind the Shift_JIS declaration, checks that the
 * result parses again, and only then writes it. GetXmlText renders the same tree as UTF-8. The
 * tree is held in a shared_ptr because XmlElement objects from GetRoot share it, so replacing dom_
 * never frees nodes an element still points at; declared_ decides whether texts get a declaration.
 */
#include "xml/xml_document.h"

#include "error_codes.h"
#include "file.h"
#include "xml/xml_dom.h"
#include "xml/xml_element.h"

#include <libxml/tree.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Only memory exhaustion keeps its own code; every other refusal from Parse (bad syntax, document
// type declaration, no root, too large) becomes invalid data.
int LoadErrorFromParse(XmlDom::ParseResult result) {
    return result == XmlDom::ParseResult::kOutOfMemory ? win_error::kNotEnoughMemory : win_error::kInvalidData;
}

}  // namespace

XmlDocument::~XmlDocument() = default;

int XmlDocument::Load() {
    if (GetFileName() == nullptr) return win_error::kFileNotFound;
    // Cleared before reading, so any failure below leaves the document with no tree, as the header
    // promises.
    dom_.reset();
    declared_ = false;
    try {
        std::string contents;
        int err = ReadWholeFile(GetFileName(), contents, kMaxXmlDocumentBytes);
        // A missing file is reported as the failure code 0x80070001, whose Windows code is 1.
        if (err == win_error::kFileNotFound || err == win_error::kPathNotFound) return win_error::kInvalidFunction;
        if (err != 0) return err;
        std::shared_ptr<XmlDom> dom;
        // false: the file's own encoding declaration decides how its bytes are decoded.
        const XmlDom::ParseResult result = XmlDom::Parse(contents.data(), contents.size(), false, dom);
        if (result != XmlDom::ParseResult::kOk) return LoadErrorFromParse(result);
        dom_ = std::move(dom);
        declared_ = true;
        return win_error::kSuccess;
    } catch (const std::bad_alloc&) {
        return win_error::kNotEnoughMemory;
    } catch (...) {
        return win_error::kInvalidFunction;
    }
}

int XmlDocument::Save() {
    if (GetFileName() == nullptr || dom_ == nullptr) return win_error::kInvalidFunction;
    try {
        // The declaration is added by hand because the body is serialised with XML_SAVE_NO_DECL;
        // its encoding name must match kSavedEncoding passed below.
        std::string bytes = kXmlDeclaration;
        bytes += '\n';
        if (!SerializeXmlDocumentBody(dom_->Doc(), kSavedEncoding, kMaxXmlDocumentBytes, bytes))
            return win_error::kInvalidData;
        // Never write a file that this engine could not load again (a name Shift_JIS cannot spell,
        // a document above the size limit).
        std::shared_ptr<XmlDom> check;
        const XmlDom::ParseResult result = XmlDom::Parse(bytes.data(), bytes.size(), false, check);
        if (result == XmlDom::ParseResult::kOutOfMemory) return win_error::kNotEnoughMemory;
        // A tree without a root can never parse back (Parse demands a root element), so the
        // read-back only blocks saving when there is a root.
        if (result != XmlDom::ParseResult::kOk && dom_->Root() != nullptr) return win_error::kInvalidData;
        int err = WriteFileAtomically(GetFileName(), bytes.data(), bytes.size());
        // The temporary file could not be made: the folder is missing.
        if (err == win_error::kFileNotFound) err = win_error::kPathNotFound;
        return err;
    } catch (const std::bad_alloc&) {
        return win_error::kNotEnoughMemory;
    } catch (...) {
        return win_error::kInvalidFunction;
    }
}

int XmlDocument::CreateRoot(const char* name) {
    if (dom_ == nullptr || !IsValidXmlElementName(name)) return 0;
    xmlNode* root = xmlNewDocNode(dom_->Doc(), nullptr, BAD_CAST name, nullptr);
    if (root == nullptr) return 0;
    dom_->SetRoot(root);
    return 1;
}

XmlElement* XmlDocument::GetRoot() {
    if (dom_ == nullptr) return nullptr;
    xmlNode* root = dom_->Root();
    if (root == nullptr) return nullptr;
    return XmlElement::Create(this, dom_, root);
}

int XmlDocument::GetXmlText(char* buffer, int size) const {
    if (dom_ == nullptr || size < 0 || (buffer == nullptr && size != 0)) return 0;
    try {
        std::string text;
        if (declared_) {
            text = kTextDeclaration;
            text += '\n';
        }
        // The limit keeps needed (text plus terminator) within INT32_MAX, so the casts to int
        // below cannot overflow.
        if (!SerializeXmlDocumentBody(dom_->Doc(), "UTF-8", static_cast<std::size_t>(INT32_MAX) - 1, text)) return 0;
        const std::size_t needed = text.size() + 1;
        // Size query: a 40-byte text returns 41, and a later call with size 41 copies it with its
        // zero.
        if (size == 0) return static_cast<int>(needed);
        if (needed > static_cast<std::size_t>(size)) return 0;
        std::memcpy(buffer, text.c_str(), needed);
        return static_cast<int>(needed);
    } catch (...) {
        return 0;
    }
}

XmlDocument* CreateXmlDocument() {
    auto* document = new (std::nothrow) XmlDocument();
    if (document == nullptr) return nullptr;
    document->dom_ = XmlDom::CreateEmpty();
    if (document->dom_ == nullptr) {
        document->Release();
        return nullptr;
    }
    document->declared_ = true;
    return document;
}

XmlDocument* OpenXmlDocument(const char* fileName) {
    XmlDocument* document = CreateXmlDocument();
    if (document == nullptr) return nullptr;
    document->SetFileName(fileName);
    // Any nonzero Load code, a missing file included, discards the document; the caller gets only
    // null.
    if (document->Load() != 0) {
        document->Release();
        return nullptr;
    }
    return document;
}

XmlDocument* ParseXmlDocument(const char* text) {
    if (text == nullptr) return nullptr;
    auto* document = new (std::nothrow) XmlDocument();
    if (document == nullptr) return nullptr;
    // forceUtf8 is true because the text is already in memory as UTF-8; declared_ stays false, so
    // GetXmlText will put no declaration in front.
    if (XmlDom::Parse(text, std::strlen(text), true, document->dom_) != XmlDom::ParseResult::kOk) {
        document->Release();
        return nullptr;
    }
    return document;
}
