// The base of every engine object: a reference count and a run-time type number.
#pragma once

#include <cstdint>
#include <utility>

// Fixed type numbers answered by IsKindOf; stored results and peers compare against them.
enum EngineTypeId : int {
    kTypeLensImage = 1,
    kTypeRoundLens = 3,
    kTypeFisheyeLens = 4,
    kTypeRoundLensProfile = 6,
    kTypeFisheyeLensProfile = 7,
    kTypePanorama = 8,        // the view and conversion objects take 8 to 11
    kTypeViewRenderer = 9,
    kTypeWideView = 10,
    kTypeConverter = 11,
    kTypeDataFile = 13,
    kTypeBitmap24 = 14,
    kTypeXmlDocument = 15,
    kTypeXmlElement = 16,
    kTypeBitmap32 = 19,
};

// Objects start with one reference owned by whoever created them. The count is not interlocked:
// an object is used by one thread at a time.
class RefObject {
public:
    RefObject(const RefObject&) = delete;
    RefObject& operator=(const RefObject&) = delete;

    virtual ~RefObject() = default;
    virtual std::int32_t AddRef();
    // Drops one reference; the last one destroys the object and returns 0.
    virtual std::int32_t Release();
    // True only for the class's own type number; there is no inheritance in the test.
    virtual bool IsKindOf(int typeId) const = 0;

    std::int32_t RefCount() const { return refCount_; }

protected:
    RefObject() = default;

private:
    std::int32_t refCount_ = 1;
};

// Owning smart pointer over an engine object. Ref<T>::Adopt takes over a reference the caller
// already holds (a factory result); Ref<T>::Retain adds one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    ~Ref() { reset(); }
    Ref(const Ref& other) : ptr_(other.ptr_) {
        if (ptr_) ptr_->AddRef();
    }
    Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }

    static Ref Adopt(T* object) {
        Ref r;
        r.ptr_ = object;
        return r;
    }
    static Ref Retain(T* object) {
        if (object) object->AddRef();
        return Adopt(object);
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    // Hands the reference to the caller.
    T* release() { return std::exchange(ptr_, nullptr); }
    void reset() {
        if (T* p = std::exchange(ptr_, nullptr)) p->Release();
    }

private:
    T* ptr_ = nullptr;
};

// Releases `object` when it is not null and clears the pointer.
template <class T>
void ReleaseAndClear(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Keeps `value` in `slot` with a reference of its own, releasing what the slot held before.
template <class T>
void AssignRef(T*& slot, T* value) {
    if (value) value->AddRef();
    ReleaseAndClear(slot);
    slot = value;
}

// `object` with one more reference, for a caller who will release it (null stays null).
template <class T>
T* Retained(T* object) {
    if (object) object->AddRef();
    return object;
}
