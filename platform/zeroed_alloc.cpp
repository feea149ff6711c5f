// Zeroed allocation: calloc on Apple systems, the stand-in's seam elsewhere,
// so a test can make one allocation of the load fail.
#include "platform/zeroed_alloc.h"

#if defined(__APPLE__)
#include <stdlib.h>

namespace platform {
void *AllocateZeroed(size_t count, size_t size) noexcept { return calloc(count, size); }
void Free(void *pointer) noexcept { free(pointer); }
}  // namespace platform

#else
#include <CFStandIn/Platform.h>

namespace platform {
void *AllocateZeroed(size_t count, size_t size) noexcept { return CFStandInAllocateZeroed(count, size); }
void Free(void *pointer) noexcept { CFStandInFree(pointer); }
}  // namespace platform

#endif
