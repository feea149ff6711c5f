// Host strings to CoreFoundation strings and back.
#ifndef KQZ_BRIDGE_STRING_BRIDGE_H
#define KQZ_BRIDGE_STRING_BRIDGE_H

#include <cstdint>

#include "platform/cf.h"
#include "platform/host_records.h"

// A new CFString (+1) from a host string, or null. Takes no lasting lock.
CFStringRef RBString2CFString(REALstring s);

// A new host string (+1) from `count` bytes in `encoding`, or nil. No
// exception leaves it: internal ones become host exceptions.
REALstring REALBuildUnicodeString(const void *data, int64_t count, uint32_t encoding) noexcept;
REALstring REALBuildUnicodeStringUTF16(const void *data, int64_t count);

#endif
