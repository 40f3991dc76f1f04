/*
 * Shared lock-document code for the lens models. The document helpers create or fetch the root
 * element, pass it to the object's WriteXml or ReadXml, and return 1 or 0. The field helpers wrap
 * single-value reads and writes on an element.
 */
#include "lens/lens_model.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

int SaveLockDocument(XmlDocument* document, const char* rootName, const PersistentObject& object) {
    if (document == nullptr || document->CreateRoot(rootName) == 0) return 0;
    // GetRoot hands back a reference, which Adopt releases when the function returns.
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
    if (!root) return 0;
    return object.WriteXml(root.get()) != 0 ? 1 : 0;
}

int LoadLockDocument(XmlDocument* document, PersistentObject& object) {
    if (document == nullptr) return 0;
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
    if (!root) return 0;
    return object.ReadXml(root.get()) != 0 ? 1 : 0;
}

bool ReadLockInt(XmlElement* element, const char* name, std::int32_t& field) {
    return element->ReadInts(name, &field, 1, 0) > 0;
}

bool ReadLockDouble(XmlElement* element, const char* name, double& field) {
    return element->ReadDoubles(name, &field, 1, 0) > 0;
}

bool WriteLockInt(XmlElement* element, const char* name, std::int32_t value) {
    return element->WriteInts(name, &value, 1) != 0;
}

bool WriteLockDouble(XmlElement* element, const char* name, double value) {
    return element->WriteDoubles(name, &value, 1) != 0;
}

bool ReadRecordedSize(XmlElement* element, LensSize& size) {
    // ReadInts gives 0 for a missing member and a negative count for an unreadable one, so >= 0
    // accepts absence and leaves that member unchanged; cy is read only when cx did not fail.
    return element->ReadInts("sizeImage.cx", &size.cx, 1, 0) >= 0 && element->ReadInts("sizeImage.cy", &size.cy, 1, 0) >= 0;
}

bool WriteRecordedSize(XmlElement* element, const LensSize& size) {
    // A zero side means the size is unknown, so nothing is written and the call still succeeds; a
    // later read then keeps whatever size the reader already holds.
    if (size.cx == 0 || size.cy == 0) return true;
    return WriteLockInt(element, "sizeImage.cx", size.cx) && WriteLockInt(element, "sizeImage.cy", size.cy);
}
