// The libxml2 side of the engine's XML objects: one parsed or built document tree, its safe
// parsing, its serialisation, and the by-name search. Only xml_document.cpp and xml_element.cpp use
// it; callers see XmlDocument and XmlElement.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

// Documents (files or texts) above this size are refused before parsing: the engine's documents
// are a few kilobytes, and a bound keeps a hostile file from costing unbounded time and memory.
inline constexpr std::size_t kMaxXmlDocumentBytes = std::size_t{4} << 20;

// The declaration every saved file starts with; the file is then written in that encoding.
inline constexpr char kXmlDeclaration[] = "<?xml version='1.0' encoding='Shift_JIS'?>";
inline constexpr char kSavedEncoding[] = "Shift_JIS";
// The declaration of a document's text in memory, which is UTF-8 like every text in memory.
inline constexpr char kTextDeclaration[] = "<?xml version='1.0' encoding='UTF-8'?>";

// One libxml2 document. Elements that callers still hold (XmlElement) share ownership, so a
// document that is reloaded or released stays alive until its last element goes. Nodes removed
// from the tree are parked under an unattached holder node instead of being freed, because an
// XmlElement may still point at them; they are freed with the document.
class XmlDom {
public:
    ~XmlDom();
    XmlDom(const XmlDom&) = delete;
    XmlDom& operator=(const XmlDom&) = delete;

    // A new empty document; null when memory is exhausted.
    static std::shared_ptr<XmlDom> CreateEmpty();

    enum class ParseResult { kOk, kOutOfMemory, kInvalid };
    // Parses `size` bytes. With `forceUtf8` the text is taken as UTF-8 whatever it declares (texts
    // in memory); otherwise the declared encoding is honoured (files). Refused as invalid: a
    // document type declaration (no entities are ever defined or loaded, nothing is fetched), text
    // that is not well-formed, a document without root element, or more than
    // kMaxXmlDocumentBytes.
    static ParseResult Parse(const char* data, std::size_t size, bool forceUtf8, std::shared_ptr<XmlDom>& dom);

    _xmlDoc* Doc() const { return doc_; }
    _xmlNode* Root() const;
    // Makes `element` (a node of this document) the root; the previous root is parked.
    void SetRoot(_xmlNode* element);
    // Unlinks `node` from the tree and parks it until the document is freed.
    void Park(_xmlNode* node);

private:
    XmlDom(_xmlDoc* doc, _xmlNode* parking) : doc_(doc), parking_(parking) {}
    static std::shared_ptr<XmlDom> Adopt(_xmlDoc* doc);

    _xmlDoc* doc_;
    _xmlNode* parking_;
};

// Serialises `node` (an element) into `out` in `encoding`, characters the encoding lacks written as
// character references. False on failure or when the text would exceed `limit` bytes.
bool SerializeXmlNode(_xmlNode* node, const char* encoding, std::size_t limit, std::string& out);
// Serialises every top-level node of the document, each followed by a line feed, without a
// declaration; appends to `out`.
bool SerializeXmlDocumentBody(_xmlDoc* doc, const char* encoding, std::size_t limit, std::string& out);

// All elements below `element` (not itself) whose qualified name is `name`, in document order.
// False only when memory is exhausted.
bool FindXmlElementsByName(_xmlNode* element, const char* name, std::vector<_xmlNode*>& matches);

// The text of `node` and all its descendants, concatenated (UTF-8).
bool GetXmlNodeText(_xmlNode* node, std::string& text);

// True when `name` can be the name of an element we create: a name without a namespace prefix.
bool IsValidXmlElementName(const char* name);
// True when `text` is UTF-8 made only of characters that XML documents may carry.
bool IsValidXmlText(const char* text);
