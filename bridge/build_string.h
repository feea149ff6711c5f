// Building host strings without the exception translation, for the one
// caller that must not nest it: the raise of a translated exception.
#ifndef KQZ_BRIDGE_BUILD_STRING_H
#define KQZ_BRIDGE_BUILD_STRING_H

#include <cstdint>

#include "platform/host_records.h"

inline constexpr int64_t kMaxBuildCount = 0x7FFFFFFF;

// REALBuildUnicodeString without its handler: internal exceptions pass.
REALstring BuildUnicodeStringUntranslated(const void *data, int64_t count, uint32_t encoding);

#endif
