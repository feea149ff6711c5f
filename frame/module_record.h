// What every module built at load shares: its name buffer, its fill, and the
// fix-ups before it is registered.
#ifndef KQZ_FRAME_MODULE_RECORD_H
#define KQZ_FRAME_MODULE_RECORD_H

#include <cstddef>
#include <cstdint>

#include "platform/host_records.h"

inline constexpr size_t kModuleNameBufferSize = 100;
inline constexpr uint32_t kModuleMethodBit = 0x10;
inline constexpr uint32_t kModuleFlags = 4;

inline constexpr char kModuleAllocationWarning[] =
    "Warning: Failed to allocate memory for module definition.";
inline constexpr char kMethodAllocationWarning[] =
    "Warning: Failed to allocate memory for method definitions.";

// Logs one of the two allocation warnings (always, switch or not).
void LogAllocationWarning(const char *warning);

// Fills a zeroed module record: a heap copy of `name`, the methods, the
// "Debugging" property, flags 4, the record version. False (nothing taken
// over) when the name copy cannot be allocated.
bool FillModule(REALmoduleDefinition *module, const char *name, REALmethodDefinition *methods, int64_t count);

// MarkProtected, the method and property fix-ups, then "PluginRegisterModule".
void FixAndRegisterModule(REALmoduleDefinition *module);

#endif
