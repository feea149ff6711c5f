// Host strings from bytes in a given encoding.
#ifndef KQZ_BRIDGE_BUILD_STRING_H
#define KQZ_BRIDGE_BUILD_STRING_H

#include <cstdint>

#include "platform/host_records.h"

inline constexpr int64_t kMaxBuildCount = 0x7FFFFFFF;

// A new host string (+1) from `count` bytes in `encoding`, or nil. No
// exception leaves it: internal ones become host exceptions.
REALstring REALBuildUnicodeString(const void *data, int64_t count, uint32_t encoding) noexcept;
REALstring REALBuildUnicodeStringUTF16(const void *data, int64_t count);

// REALBuildUnicodeString without its handler: internal exceptions pass. For
// the one caller that must not nest the translation: the raise of a
// translated exception.
REALstring BuildUnicodeStringUntranslated(const void *data, int64_t count, uint32_t encoding);

#endif
