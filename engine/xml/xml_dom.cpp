/*
 * Wraps libxml2 for the engine's XML objects. Parse runs the parser with a document-type hook and
 * options that accept only a plain well-formed document, and Adopt pairs each accepted or new
 * document with an unattached parking node. Nodes taken out of the tree are moved under that node
 * instead of being freed, so raw node pointers held by elements stay valid until the XmlDom is
 * destroyed. Serialisation appends libxml2's output to a std::string through a Sink with a byte
 * limit, and the search and text helpers walk subtrees iteratively through NextInside.
 */
#include "xml/xml_dom.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// libxml2's own one-time set-up is not safe when first reached from two threads at once.
void EnsureXmlLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// A document type declaration is where entities (and with them entity expansion and external
// files) come from; the engine's documents never carry one, so the parse stops right there.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    // _private points at Parse's sawDocumentType flag; setting it makes Parse refuse the document
    // even if the stopped parse still returned one.
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

// Parse errors are results, not messages on the standard error stream.
void IgnoreStructuredError(void*, xmlErrorPtr) {}

struct ParserDeleter {
    void operator()(xmlParserCtxtPtr parser) const { xmlFreeParserCtxt(parser); }
};

// Collects serialised bytes: out is the string appended to, limit the largest size it may reach,
// and failed records a refused write, after which every further write is refused too.
struct Sink {
    std::string* out;
    std::size_t limit;
    bool failed = false;
};

int SinkWrite(void* context, const char* buffer, int length) {
    auto* sink = static_cast<Sink*>(context);
    if (length < 0 || sink->failed) return -1;
    // Cannot wrap below zero because both serialisers return before writing when out already
    // exceeds limit. For example, with limit 100 and out holding 90 bytes, a 20-byte write fails
    // because 20 > 10.
    if (static_cast<std::size_t>(length) > sink->limit - sink->out->size()) {
        sink->failed = true;
        return -1;
    }
    try {
        // An allocation failure becomes a refused write rather than an exception unwinding through
        // libxml2's C code.
        sink->out->append(buffer, static_cast<std::size_t>(length));
    } catch (...) {
        sink->failed = true;
        return -1;
    }
    return length;
}

int SinkClose(void*) { return 0; }

bool NameMatches(const xmlNode* node, const char* name) {
    const char* local = reinterpret_cast<const char*>(node->name);
    if (local == nullptr) return false;
    // Unprefixed nodes compare their local name directly; a prefixed node matches only the
    // qualified form, so prefix "ns" and local "size" match "ns:size" but not "size".
    if (node->ns == nullptr || node->ns->prefix == nullptr) return std::strcmp(local, name) == 0;
    const char* prefix = reinterpret_cast<const char*>(node->ns->prefix);
    const std::size_t prefixLength = std::strlen(prefix);
    return std::strncmp(name, prefix, prefixLength) == 0 && name[prefixLength] == ':' &&
           std::strcmp(name + prefixLength + 1, local) == 0;
}

// The next node after `node` in document order below `top`, entering children only of elements
// (when `descend`); null at the end. Iterative, so deep trees cost no stack.
xmlNode* NextInside(xmlNode* node, const xmlNode* top, bool descend) {
    if (descend && node->type == XML_ELEMENT_NODE && node->children != nullptr) return node->children;
    while (node->next == nullptr) {
        node = node->parent;
        if (node == nullptr || node == top) return nullptr;
    }
    return node->next;
}

// Decodes one UTF-8 character at `p`; returns its length, or 0 when the bytes are not UTF-8.
int DecodeUtf8(const unsigned char* p, unsigned& codePoint) {
    const unsigned lead = p[0];
    int length;
    unsigned minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // Each branch keeps the payload bits of the lead byte and the smallest code point its
        // length may encode. For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // A terminating zero fails this test, so a sequence cut short at the end of a string is
        // rejected before anything past it is read.
        if ((p[i] & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // Overlong forms (C0 80 gives 0, below 0x80), values above U+10FFFF and surrogate halves are
    // all rejected.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

// The XML 1.0 Char production: tab, line feed, carriage return and the ranges above them, leaving
// out the other control characters, surrogates and U+FFFE and U+FFFF.
bool IsXmlChar(unsigned c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

XmlDom::~XmlDom() {
    // Parked nodes go first: they may use the document's name dictionary.
    xmlFreeNode(parking_);
    xmlFreeDoc(doc_);
}

std::shared_ptr<XmlDom> XmlDom::Adopt(xmlDoc* doc) {
    if (doc == nullptr) return nullptr;
    // The parking node is made with doc but never linked into it, so it is never serialised and
    // has to be freed separately, which the destructor does.
    xmlNode* parking = xmlNewDocNode(doc, nullptr, BAD_CAST "parking", nullptr);
    if (parking == nullptr) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    XmlDom* dom = new (std::nothrow) XmlDom(doc, parking);
    if (dom == nullptr) {
        xmlFreeNode(parking);
        xmlFreeDoc(doc);
        return nullptr;
    }
    try {
        return std::shared_ptr<XmlDom>(dom);
    } catch (...) {
        return nullptr;  // the shared_ptr constructor deleted the object
    }
}

std::shared_ptr<XmlDom> XmlDom::CreateEmpty() {
    EnsureXmlLibrary();
    return Adopt(xmlNewDoc(BAD_CAST "1.0"));
}

XmlDom::ParseResult XmlDom::Parse(const char* data, std::size_t size, bool forceUtf8, std::shared_ptr<XmlDom>& dom) {
    dom.reset();
    if (data == nullptr || size > kMaxXmlDocumentBytes || size > static_cast<std::size_t>(INT_MAX))
        return ParseResult::kInvalid;
    EnsureXmlLibrary();
    std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(xmlNewParserCtxt());
    if (parser == nullptr || parser->sax == nullptr) return ParseResult::kOutOfMemory;
    bool sawDocumentType = false;
    parser->_private = &sawDocumentType;
    parser->sax->internalSubset = RefuseDocumentType;
    parser->sax->serror = IgnoreStructuredError;
    // Never XML_PARSE_NOENT or XML_PARSE_DTDLOAD: they would let a document pull in other files.
    int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // XML_PARSE_IGNORE_ENC together with the UTF-8 argument makes the parser disregard any
    // encoding named in the text's declaration.
    if (forceUtf8) options |= XML_PARSE_IGNORE_ENC;
    xmlDoc* doc = xmlCtxtReadMemory(parser.get(), data, static_cast<int>(size), nullptr,
                                    forceUtf8 ? "UTF-8" : nullptr, options);
    // Each check covers its own route. sawDocumentType and the subset pointers catch a declaration
    // even when the stopped parse still yielded a document, wellFormed catches errors the parser
    // recovered from, and a missing root element is refused as well.
    if (doc == nullptr || sawDocumentType || !parser->wellFormed || doc->intSubset != nullptr ||
        doc->extSubset != nullptr || xmlDocGetRootElement(doc) == nullptr) {
        const bool outOfMemory = parser->errNo == XML_ERR_NO_MEMORY;
        xmlFreeDoc(doc);
        return outOfMemory ? ParseResult::kOutOfMemory : ParseResult::kInvalid;
    }
    dom = Adopt(doc);
    return dom != nullptr ? ParseResult::kOk : ParseResult::kOutOfMemory;
}

xmlNode* XmlDom::Root() const { return xmlDocGetRootElement(doc_); }

void XmlDom::SetRoot(xmlNode* element) {
    xmlNode* previous = xmlDocSetRootElement(doc_, element);
    if (previous != nullptr && previous != element) xmlAddChild(parking_, previous);
}

void XmlDom::Park(xmlNode* node) {
    xmlUnlinkNode(node);
    // Only elements are parked, and xmlAddChild merges (and frees) text nodes only.
    xmlAddChild(parking_, node);
}

bool SerializeXmlNode(xmlNode* node, const char* encoding, std::size_t limit, std::string& out) {
    if (node == nullptr) return false;
    Sink sink{&out, limit};
    if (out.size() > limit) return false;
    xmlSaveCtxtPtr save = xmlSaveToIO(SinkWrite, SinkClose, &sink, encoding, XML_SAVE_NO_DECL);
    if (save == nullptr) return false;
    const long written = xmlSaveTree(save, node);
    const int closed = xmlSaveClose(save);
    // Failure can show in three places: the save call, the final flush in xmlSaveClose, or the
    // sink's flag, which also catches the limit being reached during that flush.
    return written >= 0 && closed >= 0 && !sink.failed;
}

bool SerializeXmlDocumentBody(xmlDoc* doc, const char* encoding, std::size_t limit, std::string& out) {
    if (doc == nullptr) return false;
    Sink sink{&out, limit};
    if (out.size() > limit) return false;
    xmlSaveCtxtPtr save = xmlSaveToIO(SinkWrite, SinkClose, &sink, encoding, XML_SAVE_NO_DECL);
    if (save == nullptr) return false;
    const long written = xmlSaveDoc(save, doc);
    const int closed = xmlSaveClose(save);
    return written >= 0 && closed >= 0 && !sink.failed;
}

bool FindXmlElementsByName(xmlNode* element, const char* name, std::vector<xmlNode*>& matches) {
    matches.clear();
    if (element == nullptr || name == nullptr) return true;
    try {
        // Descends to every level, so an element nested inside another match is found too, after
        // its ancestor.
        for (xmlNode* node = element->children; node != nullptr; node = NextInside(node, element, true))
            if (node->type == XML_ELEMENT_NODE && NameMatches(node, name)) matches.push_back(node);
    } catch (...) {
        return false;
    }
    return true;
}

bool GetXmlNodeText(xmlNode* node, std::string& text) {
    text.clear();
    if (node == nullptr) return false;
    try {
        // A text or CDATA node is its own text; for any other node only descendant text and CDATA
        // nodes count, so comments and processing instructions add nothing.
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content != nullptr) text = reinterpret_cast<const char*>(node->content);
            return true;
        }
        for (xmlNode* n = node->children; n != nullptr; n = NextInside(n, node, true))
            if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content != nullptr)
                text += reinterpret_cast<const char*>(n->content);
    } catch (...) {
        return false;
    }
    return true;
}

bool IsValidXmlElementName(const char* name) {
    // xmlValidateNCName returns 0 for a valid name; an NCName cannot contain a colon, so no
    // prefixed name passes.
    return name != nullptr && *name != '\0' && xmlValidateNCName(BAD_CAST name, 0) == 0;
}

bool IsValidXmlText(const char* text) {
    if (text == nullptr) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        unsigned codePoint = 0;
        // Each character is decoded and then checked, so both malformed UTF-8 and well-formed
        // characters XML forbids, such as U+0001, make the text invalid.
        const int length = DecodeUtf8(p, codePoint);
        if (length == 0 || !IsXmlChar(codePoint)) return false;
        p += length;
    }
    return true;
}
