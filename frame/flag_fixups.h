// Rewrites of definition flag words for the running host, and the marking of
// module members.
#ifndef KQZ_FRAME_FLAG_FIXUPS_H
#define KQZ_FRAME_FLAG_FIXUPS_H

#include <cstdint>

#include "platform/host_records.h"

// The flags-word rule for host version `hostVersion`; idempotent.
uint32_t FixedFlagsWord(uint32_t flags, double hostVersion);

// Apply the rule with HostVersion(), in place.
void FixFlags(REALclassDefinition *definition);
void FixFlags(REALmethodDefinition *methods, int64_t count);
void FixFlags(REALproperty *properties, int64_t count);

// Sets 0x40 on each member of the module that has none of the bits 0xF0.
void MarkProtected(REALmoduleDefinition *module);

#endif
