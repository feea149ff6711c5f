// Zeroed allocation: the stand-in's seam, so a test can make one allocation of
// the load fail; calloc with any other CoreFoundation.
#include "platform/zeroed_alloc.h"

#if defined(KQZ_CF_STANDIN)
#include <CFStandIn/Platform.h>

namespace platform {
void *AllocateZeroed(size_t count, size_t size) noexcept { return CFStandInAllocateZeroed(count, size); }
void Free(void *pointer) noexcept { CFStandInFree(pointer); }
}  // namespace platform

#else
#include <stdlib.h>

namespace platform {
void *AllocateZeroed(size_t count, size_t size) noexcept { return calloc(count, size); }
void Free(void *pointer) noexcept { free(pointer); }
}  // namespace platform

#endif
