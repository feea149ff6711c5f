// Collection callbacks, shared by arrays, dictionaries, sets and bags: the
// kCFType ones (retain, release, describe, equal, hash by the runtime;
// uncounted) and holding and comparing values through any callback struct.
#ifndef CFSTANDIN_TYPE_CALLBACKS_H
#define CFSTANDIN_TYPE_CALLBACKS_H

#include <CoreFoundation/CFBase.h>

#include <type_traits>

namespace cfstandin {

const void *TypeRetainCallBack(CFAllocatorRef allocator, const void *value);
void TypeReleaseCallBack(CFAllocatorRef allocator, const void *value);
CFStringRef TypeCopyDescriptionCallBack(const void *value);
Boolean TypeEqualCallBack(const void *value1, const void *value2);
CFHashCode TypeHashCallBack(const void *value);

template <typename CallBacks, typename = void>
struct HasHashCallBack : std::false_type {};
template <typename CallBacks>
struct HasHashCallBack<CallBacks, std::void_t<decltype(&CallBacks::hash)>> : std::true_type {};

// The kCFType callbacks of one callback struct. A constant expression, so the
// exported constants are set before any constructor runs.
template <typename CallBacks>
constexpr CallBacks TypeCallBacks() {
  if constexpr (HasHashCallBack<CallBacks>::value) {
    return CallBacks{0,
                     TypeRetainCallBack,
                     TypeReleaseCallBack,
                     TypeCopyDescriptionCallBack,
                     TypeEqualCallBack,
                     TypeHashCallBack};
  } else {
    return CallBacks{0, TypeRetainCallBack, TypeReleaseCallBack, TypeCopyDescriptionCallBack,
                     TypeEqualCallBack};
  }
}

// A value as the collection keeps it: retained when the callbacks retain,
// else the plain pointer.
template <typename CallBacks>
const void *HoldValue(const CallBacks &callBacks, const void *value) {
  return callBacks.retain != nullptr ? callBacks.retain(nullptr, value) : value;
}

template <typename CallBacks>
void DropValue(const CallBacks &callBacks, const void *value) {
  if (callBacks.release != nullptr) callBacks.release(nullptr, value);
}

// Identity, or the callbacks' equality when they have one.
template <typename CallBacks>
bool SameValue(const CallBacks &callBacks, const void *a, const void *b) {
  return a == b || (callBacks.equal != nullptr && callBacks.equal(a, b));
}

}  // namespace cfstandin

#endif
