// The kCFType collection callbacks: the runtime's retain, release, equality,
// hash and description, without counting public calls.
#include "runtime/type_callbacks.h"

#include "runtime/runtime.h"
#include "runtime/string_object.h"

namespace cfstandin {

const void *TypeRetainCallBack(CFAllocatorRef, const void *value) { return RetainObject(value); }
void TypeReleaseCallBack(CFAllocatorRef, const void *value) { ReleaseObject(value); }

CFStringRef TypeCopyDescriptionCallBack(const void *value) {
  const Object *object = FromRef(value);
  return object != nullptr ? NewStringFromUtf8(object->Describe()) : nullptr;
}

Boolean TypeEqualCallBack(const void *value1, const void *value2) { return EqualObjects(value1, value2); }
CFHashCode TypeHashCallBack(const void *value) { return HashObject(value); }

}  // namespace cfstandin
