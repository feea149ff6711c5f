// Ownership of a zeroed allocation from platform::AllocateZeroed until it is
// handed to the host (release) or dropped on a failed path.
#ifndef KQZ_FRAME_ZEROED_BUFFER_H
#define KQZ_FRAME_ZEROED_BUFFER_H

#include <cstddef>
#include <memory>

#include "platform/zeroed_alloc.h"

struct ZeroedFree {
  void operator()(void *pointer) const noexcept { platform::Free(pointer); }
};

template <typename T>
using ZeroedPtr = std::unique_ptr<T, ZeroedFree>;

// `count` zeroed elements of T, or empty when memory runs out.
template <typename T>
ZeroedPtr<T> AllocateZeroedArray(size_t count) {
  return ZeroedPtr<T>(static_cast<T *>(platform::AllocateZeroed(count, sizeof(T))));
}

// A heap copy of a NUL-terminated text, or empty.
ZeroedPtr<char> CopyText(const char *text);

#endif
