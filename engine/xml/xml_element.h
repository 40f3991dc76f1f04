// One element of an XmlDocument, read and written as named child values: a value is a child
// element whose text is the value, an array is a run of same-named children in index order, a
// nested object is a child whose own children are its values. Names and texts are UTF-8.
//
// A name matches every element of that name below this element (children and deeper), in document
// order. Reads return the number of matches at and after the start index (0: the value is missing)
// or −1 on failure; writes return 1, or 0 on failure.
#pragma once

#include "picture/ref_object.h"

#include <cstdint>
#include <memory>

class PersistentObject;
class XmlDocument;
class XmlDom;
struct _xmlNode;

class XmlElement final : public RefObject {
public:
    ~XmlElement() override;
    bool IsKindOf(int typeId) const override { return typeId == kTypeXmlElement; }

    // Integers read like a 32-bit wcstol (white space, sign, digits up to the first non-digit; no
    // digits give 0). Fills up to `count` entries from the match at `start` on; entries beyond the
    // result are left alone.
    [[nodiscard]] int ReadInts(const char* name, std::int32_t* values, int count, int start);
    // Doubles read like wcstod in the C locale. A text that reads as infinite or NaN ("inf", "nan",
    // "1e999") fails the whole read with −1 and leaves every entry unchanged: non-finite numbers
    // never enter the engine from a file.
    [[nodiscard]] int ReadDoubles(const char* name, double* values, int count, int start);
    // Like ReadInts and ReadDoubles, but every text read must be one plain decimal number
    // (ParseDecimalInt, ParseDecimalDouble); any other text fails the read with −1 and leaves every
    // entry unchanged.
    [[nodiscard]] int ReadDecimalInts(const char* name, std::int32_t* values, int count, int start);
    [[nodiscard]] int ReadDecimalDoubles(const char* name, double* values, int count, int start);
    // Copies the texts of the matches from `start` on into `buffer`, each with its terminating zero,
    // as long as the bytes so far still fit into `size` (a text that does not fit is skipped), then
    // one more zero: the buffer must hold size + 1 bytes. Returns the sum of (length + 1) over all
    // these texts (0 when there is none, and the buffer is then untouched); −1 on failure. A null
    // buffer (with size 0) only measures.
    [[nodiscard]] int ReadStrings(const char* name, char* buffer, int size, int start);
    // Like ReadInts; object i reads its fields from the match at start + i (its own result is not
    // part of this one).
    [[nodiscard]] int ReadObjects(const char* name, PersistentObject* const* objects, int count, int start);

    // Each write first removes every match of `name` (all must be direct children), then appends one
    // new child per value in index order. Doubles are written as "%.15f"; a non-finite double, a
    // name that is not a plain XML name or a text that is not valid UTF-8 made of XML characters
    // fails the write before anything changes. A failure midway keeps the children appended so far.
    [[nodiscard]] int WriteInts(const char* name, const std::int32_t* values, int count);
    [[nodiscard]] int WriteDoubles(const char* name, const double* values, int count);
    // A null text writes an empty element.
    [[nodiscard]] int WriteString(const char* name, const char* text);
    // Object i writes its fields into a new child with its WriteXml; a failure ends the write.
    [[nodiscard]] int WriteObjects(const char* name, PersistentObject* const* objects, int count);
    // Removes every match of `name`; 0 when one is not a direct child (those before it are gone).
    [[nodiscard]] int RemoveAll(const char* name);

    // The element's XML text (UTF-8). Returns its length without terminator; when `buffer` and a
    // non-zero `size` are given, the buffer is zero-filled and receives the whole text if it is
    // shorter than `size`, else its first size − 1 bytes. 0 on failure.
    int GetXmlText(char* buffer, int size) const;

    // Additions for callers that walk documents. The element's name (UTF-8, without a prefix).
    const char* GetName() const;
    // The match of `name` at `index` as a new element object (one reference), or null.
    [[nodiscard]] XmlElement* GetElement(const char* name, int index);

private:
    friend class XmlDocument;
    static XmlElement* Create(XmlDocument* document, const std::shared_ptr<XmlDom>& dom, _xmlNode* node);
    XmlElement() = default;

    // The document still has a tree, and the name is given.
    bool CanRead(const char* name) const;
    bool CanWrite(const char* name) const;
    // Appends a new child `name` holding `text` (null: none); 1 or 0.
    int AppendValue(const char* name, const char* text);
    // Reads the text of each match from start on into `convert(i, text)`; the read's result.
    template <class Convert>
    int ReadEach(const char* name, int count, int start, Convert convert);

    XmlDocument* document_ = nullptr;  // one reference: the factory of new elements
    std::shared_ptr<XmlDom> dom_;      // the tree this element belongs to
    _xmlNode* node_ = nullptr;
};
