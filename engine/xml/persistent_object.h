// The interface of engine objects that store their fields as child elements of an XML element
// (lens profiles, lens models). Kept apart so that XML and lens code can both see it without
// seeing each other.
#pragma once

class XmlElement;

class PersistentObject {
public:
    // Reads the fields from the child elements of `element`; 1 on success, 0 when a required value
    // is missing or unusable (fields read before it may have changed).
    [[nodiscard]] virtual int ReadXml(XmlElement* element) = 0;
    // Writes the fields as child elements of `element`; 1 on success, 0 at the first failing write.
    [[nodiscard]] virtual int WriteXml(XmlElement* element) const = 0;
    // The size in bytes of the object's parameter block.
    virtual int GetParameterBlockSize() const = 0;

protected:
    PersistentObject() = default;
    PersistentObject(const PersistentObject&) = default;
    PersistentObject& operator=(const PersistentObject&) = default;
    // Objects are destroyed through their own class (RefObject::Release), never through this one.
    ~PersistentObject() = default;
};
