/*
 * Release destroys the object instead of dropping its last reference.
 */
#include "picture/ref_object.h"

std::int32_t RefObject::AddRef() { return ++refCount_; }

std::int32_t RefObject::Release() {
    if (refCount_ >= 2) return --refCount_;
    delete this;
    return 0;
}
