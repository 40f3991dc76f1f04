// An XML document of the engine: named child values under one root element, loaded from and
// saved to a file (declared and written in Shift_JIS), or parsed from a text. Texts in memory are
// UTF-8. Operations never throw; failures come back as results.
#pragma once

#include "picture/file_object.h"

#include <memory>
#include <string>

class XmlDom;
class XmlElement;

class XmlDocument final : public FileObject {
public:
    ~XmlDocument() override;
    bool IsKindOf(int typeId) const override { return typeId == kTypeXmlDocument; }

    // Replaces the document with the named file's. 0 on success; 2 without a file name; 1 when
    // the file does not exist; 8 when memory runs out or the file is larger than the engine reads;
    // 13 when the file is not a well-formed document with a root element (or carries a document
    // type declaration); other Windows codes from reading the file. After a failure the document
    // is empty (no tree, no root).
    [[nodiscard]] int Load() override;
    // Writes the document to the named file through a temporary file and a rename, declared with
    // "<?xml version='1.0' encoding='Shift_JIS'?>" and encoded in Shift_JIS (characters Shift_JIS
    // lacks become character references). 0 on success; 1 without a file name or without a tree;
    // 8 when memory runs out; 13 when the result could not be read back; other Windows codes from
    // writing (an old file is left intact).
    [[nodiscard]] int Save() override;

    // Makes a new element `name` the root, replacing any previous root. 1, or 0 without a tree, for
    // a name that is not a plain XML name, or when memory runs out.
    [[nodiscard]] int CreateRoot(const char* name);
    // A new element object for the root (one reference for the caller), or null without a root.
    [[nodiscard]] XmlElement* GetRoot();
    // The whole document as UTF-8 text with a terminating zero, starting with a declaration that
    // says UTF-8 (files are saved in Shift_JIS, this text is not) for documents made here or loaded
    // from a file. Returns the bytes written (zero included); with `size` 0 the bytes needed; 0 on
    // failure or when `size` is too small (nothing written then).
    int GetXmlText(char* buffer, int size) const;

    bool HasTree() const { return dom_ != nullptr; }

private:
    friend class XmlElement;
    friend XmlDocument* CreateXmlDocument();
    friend XmlDocument* ParseXmlDocument(const char* text);
    XmlDocument() = default;

    std::shared_ptr<XmlDom> dom_;
    // Whether the document carries the Shift_JIS declaration (made here or loaded); a parsed text
    // keeps only its content.
    bool declared_ = false;
};

// A new document holding only the declaration, no root yet; null when memory runs out.
XmlDocument* CreateXmlDocument();
// A new document bound to `fileName` and loaded from it; null when loading fails.
XmlDocument* OpenXmlDocument(const char* fileName);
// A new document parsed from UTF-8 `text` (an encoding it declares is ignored: the text is already
// in memory); its root element becomes the root. Null for a null text or when parsing fails.
XmlDocument* ParseXmlDocument(const char* text);
