/*
 * Gives callers access to one node of an XmlDocument's tree. Reads find every descendant with the
 * requested name, in document order, and convert the text of each; writes first park all matches
 * and then append fresh direct children. Create gives each XmlElement a reference on its document
 * and a share of the XmlDom, so its node stays allocated after a reload or a removal. ReadObjects
 * and WriteObjects wrap each child node in a temporary XmlElement and hand it to a
 * PersistentObject.
 */
#include "xml/xml_element.h"

#include "xml/persistent_object.h"
#include "xml/xml_document.h"
#include "xml/xml_dom.h"
#include "xml/xml_numbers.h"

#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The new element starts with one reference for the caller and takes one on document, which
// therefore stays alive as long as the element does.
XmlElement* XmlElement::Create(XmlDocument* document, const std::shared_ptr<XmlDom>& dom, xmlNode* node) {
    if (document == nullptr || dom == nullptr || node == nullptr) return nullptr;
    auto* element = new (std::nothrow) XmlElement();
    if (element == nullptr) return nullptr;
    document->AddRef();
    element->document_ = document;
    element->dom_ = dom;
    element->node_ = node;
    return element;
}

XmlElement::~XmlElement() { ReleaseAndClear(document_); }

bool XmlElement::CanRead(const char* name) const {
    // This checks the document's current tree, while the element works on dom_, the tree it was
    // made from. After a failed reload document_->dom_ is null and every operation is refused;
    // after a successful one the element keeps using its old tree.
    return document_ != nullptr && document_->dom_ != nullptr && node_ != nullptr && name != nullptr;
}

bool XmlElement::CanWrite(const char* name) const { return CanRead(name) && IsValidXmlElementName(name); }

template <class Convert>
int XmlElement::ReadEach(const char* name, int count, int start, Convert convert) {
    if (!CanRead(name) || count < 0 || start < 0) return -1;
    try {
        std::vector<xmlNode*> matches;
        if (!FindXmlElementsByName(node_, name, matches) || matches.size() > static_cast<std::size_t>(INT_MAX))
            return -1;
        const int found = static_cast<int>(matches.size());
        const int result = found > start ? found - start : 0;
        std::string text;
        for (int i = 0; i < count && i < result; ++i) {
            if (!GetXmlNodeText(matches[static_cast<std::size_t>(start + i)], text)) return -1;
            if (!convert(i, text)) return -1;
        }
        return result;
    } catch (...) {
        return -1;
    }
}

int XmlElement::ReadInts(const char* name, std::int32_t* values, int count, int start) {
    if (values == nullptr && count > 0) return -1;
    // Unlike the other readers, this one stores each value as soon as its text is converted.
    return ReadEach(name, count, start, [&](int i, const std::string& text) {
        values[i] = ParseXmlInt(text.c_str());
        return true;
    });
}

int XmlElement::ReadDoubles(const char* name, double* values, int count, int start) {
    if (values == nullptr && count > 0) return -1;
    // Converted aside first, so that a bad text leaves every entry as it was.
    std::vector<double> read;
    const int result = ReadEach(name, count, start, [&](int, const std::string& text) {
        const double value = ParseXmlDouble(text.c_str());
        // A text that reads as infinity or NaN fails the whole call.
        if (!std::isfinite(value)) return false;
        read.push_back(value);
        return true;
    });
    // read holds min(count, result) values; when result is 0 or -1, nothing is copied.
    if (result > 0) std::copy(read.begin(), read.end(), values);
    return result;
}

int XmlElement::ReadDecimalInts(const char* name, std::int32_t* values, int count, int start) {
    if (values == nullptr && count > 0) return -1;
    std::vector<std::int32_t> read;
    const int result = ReadEach(name, count, start, [&](int, const std::string& text) {
        std::int32_t value = 0;
        if (!ParseDecimalInt(text.c_str(), value)) return false;
        read.push_back(value);
        return true;
    });
    if (result > 0) std::copy(read.begin(), read.end(), values);
    return result;
}

int XmlElement::ReadDecimalDoubles(const char* name, double* values, int count, int start) {
    if (values == nullptr && count > 0) return -1;
    std::vector<double> read;
    const int result = ReadEach(name, count, start, [&](int, const std::string& text) {
        double value = 0;
        if (!ParseDecimalDouble(text.c_str(), value)) return false;
        read.push_back(value);
        return true;
    });
    if (result > 0) std::copy(read.begin(), read.end(), values);
    return result;
}

int XmlElement::ReadStrings(const char* name, char* buffer, int size, int start) {
    // A null buffer is allowed only with size 0, which turns the call into a query of the bytes
    // needed.
    if (!CanRead(name) || start < 0 || size < 0 || (buffer == nullptr && size != 0)) return -1;
    try {
        std::vector<xmlNode*> matches;
        if (!FindXmlElementsByName(node_, name, matches)) return -1;
        std::int64_t total = 0;
        std::size_t used = 0;
        const std::size_t capacity = static_cast<std::size_t>(size);
        std::string text;
        // Texts are packed one after another, each with its zero; the total counts every text from
        // start on, copied or not. For example, "ab" and "c" return 5 and fill the buffer with ab,
        // zero, c, zero, zero. A text that does not fit is skipped, and a later, shorter one may
        // still be copied.
        for (std::size_t i = static_cast<std::size_t>(start); i < matches.size(); ++i) {
            if (!GetXmlNodeText(matches[i], text)) return -1;
            const std::size_t withZero = text.size() + 1;
            if (buffer != nullptr && withZero <= capacity - used) {
                std::memcpy(buffer + used, text.c_str(), withZero);
                used += withZero;
            }
            total += static_cast<std::int64_t>(withZero);
            if (total > INT_MAX) return -1;
        }
        // One more zero ends the list; `used` never exceeds `size`, the buffer holds size + 1 bytes.
        if (total > 0 && buffer != nullptr) buffer[used] = '\0';
        return static_cast<int>(total);
    } catch (...) {
        return -1;
    }
}

int XmlElement::ReadObjects(const char* name, PersistentObject* const* objects, int count, int start) {
    if (objects == nullptr && count > 0) return -1;
    if (!CanRead(name) || count < 0 || start < 0) return -1;
    try {
        std::vector<xmlNode*> matches;
        if (!FindXmlElementsByName(node_, name, matches) || matches.size() > static_cast<std::size_t>(INT_MAX))
            return -1;
        const int found = static_cast<int>(matches.size());
        const int result = found > start ? found - start : 0;
        for (int i = 0; i < count && i < result; ++i) {
            if (objects[i] == nullptr) continue;
            XmlElement* element = Create(document_, dom_, matches[static_cast<std::size_t>(start + i)]);
            if (element == nullptr) return -1;
            (void)objects[i]->ReadXml(element);
            element->Release();
        }
        return result;
    } catch (...) {
        return -1;
    }
}

// Callers have already checked the name with CanWrite. Empty or null text gives an empty element,
// and the child is fully built before it is attached, so a failure frees it without touching the
// tree.
int XmlElement::AppendValue(const char* name, const char* text) {
    xmlDoc* doc = dom_->Doc();
    xmlNode* child = xmlNewDocNode(doc, nullptr, BAD_CAST name, nullptr);
    if (child == nullptr) return 0;
    if (text != nullptr && *text != '\0') {
        // A text node holds the characters as they are; escaping happens when the tree is written.
        xmlNode* content = xmlNewDocText(doc, BAD_CAST text);
        if (content == nullptr || xmlAddChild(child, content) == nullptr) {
            xmlFreeNode(content);
            xmlFreeNode(child);
            return 0;
        }
    }
    if (xmlAddChild(node_, child) == nullptr) {
        xmlFreeNode(child);
        return 0;
    }
    return 1;
}

int XmlElement::WriteInts(const char* name, const std::int32_t* values, int count) {
    if (!CanWrite(name) || count < 0 || (values == nullptr && count > 0)) return 0;
    try {
        // Old values are parked first, so if an append fails later the element keeps only the
        // values appended so far.
        if (!RemoveAll(name)) return 0;
        for (int i = 0; i < count; ++i)
            if (!AppendValue(name, FormatXmlInt(values[i]).c_str())) return 0;
        return 1;
    } catch (...) {
        return 0;
    }
}

int XmlElement::WriteDoubles(const char* name, const double* values, int count) {
    if (!CanWrite(name) || count < 0 || (values == nullptr && count > 0)) return 0;
    try {
        std::vector<std::string> texts;
        texts.reserve(static_cast<std::size_t>(count));
        // All values are formatted before anything is removed, so a non-finite value fails with
        // the old children still in place.
        for (int i = 0; i < count; ++i) {
            texts.push_back(FormatXmlDouble(values[i]));
            if (texts.back().empty()) return 0;  // not finite: no text could read back as this value
        }
        if (!RemoveAll(name)) return 0;
        for (const std::string& text : texts)
            if (!AppendValue(name, text.c_str())) return 0;
        return 1;
    } catch (...) {
        return 0;
    }
}

int XmlElement::WriteString(const char* name, const char* text) {
    if (text == nullptr) text = "";
    if (!CanWrite(name) || !IsValidXmlText(text)) return 0;
    try {
        if (!RemoveAll(name)) return 0;
        return AppendValue(name, text);
    } catch (...) {
        return 0;
    }
}

int XmlElement::WriteObjects(const char* name, PersistentObject* const* objects, int count) {
    if (!CanWrite(name) || count < 0 || (objects == nullptr && count > 0)) return 0;
    for (int i = 0; i < count; ++i)
        if (objects[i] == nullptr) return 0;
    try {
        if (!RemoveAll(name)) return 0;
        for (int i = 0; i < count; ++i) {
            // The child is created detached; the object writes into it through a temporary
            // element, and only then is it attached to node_.
            xmlNode* child = xmlNewDocNode(dom_->Doc(), nullptr, BAD_CAST name, nullptr);
            if (child == nullptr) return 0;
            XmlElement* element = Create(document_, dom_, child);
            if (element == nullptr) {
                xmlFreeNode(child);
                return 0;
            }
            const int written = objects[i]->WriteXml(element);
            element->Release();
            // The object may still hold the element: the node is parked, never freed, on failure.
            if (!written || xmlAddChild(node_, child) == nullptr) {
                dom_->Park(child);
                return 0;
            }
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

int XmlElement::RemoveAll(const char* name) {
    if (!CanRead(name)) return 0;
    try {
        std::vector<xmlNode*> matches;
        if (!FindXmlElementsByName(node_, name, matches)) return 0;
        for (xmlNode* match : matches) {
            // Matches include deeper descendants, but only direct children can be removed. A
            // same-named element below another child makes the call return 0, with the earlier
            // matches already parked.
            if (match->parent != node_) return 0;
            dom_->Park(match);
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

int XmlElement::GetXmlText(char* buffer, int size) const {
    if (node_ == nullptr) return 0;
    try {
        std::string text;
        if (!SerializeXmlNode(node_, "UTF-8", static_cast<std::size_t>(INT_MAX), text)) return 0;
        if (buffer != nullptr && size > 0) {
            std::memset(buffer, 0, static_cast<std::size_t>(size));
            // At most size - 1 bytes are copied into a zero-filled buffer, so the result is always
            // terminated, while the return value is the full length without the zero. For example,
            // a 10-byte text with size 4 copies 3 bytes and returns 10, so any return of size or
            // more means the text was cut.
            const std::size_t copied = text.size() < static_cast<std::size_t>(size) ? text.size() : static_cast<std::size_t>(size) - 1;
            std::memcpy(buffer, text.data(), copied);
        }
        return static_cast<int>(text.size());
    } catch (...) {
        return 0;
    }
}

const char* XmlElement::GetName() const {
    // libxml2 keeps the local name in name, so a prefixed element reports its name without the
    // prefix.
    return node_ != nullptr ? reinterpret_cast<const char*>(node_->name) : nullptr;
}

XmlElement* XmlElement::GetElement(const char* name, int index) {
    // index counts all same-named descendants in document order, the same order the readers use;
    // the caller owns one reference to the result.
    if (!CanRead(name) || index < 0) return nullptr;
    try {
        std::vector<xmlNode*> matches;
        if (!FindXmlElementsByName(node_, name, matches) || static_cast<std::size_t>(index) >= matches.size())
            return nullptr;
        return Create(document_, dom_, matches[static_cast<std::size_t>(index)]);
    } catch (...) {
        return nullptr;
    }
}
