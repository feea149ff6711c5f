/* Zeroed allocation for the records the plug-in builds at load. */
#ifndef KQZ_PLATFORM_ZEROED_ALLOC_H
#define KQZ_PLATFORM_ZEROED_ALLOC_H

#include <stddef.h>

namespace platform {

// calloc: `count` zeroed elements of `size` bytes, or null.
void *AllocateZeroed(size_t count, size_t size) noexcept;
void Free(void *pointer) noexcept;

}  // namespace platform

#endif
