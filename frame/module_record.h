// What every module built at load shares: its record from allocation until
// the host has it, its fill, and the fix-ups before it is registered.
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

// A zeroed module record, stored in NewModule. Unless handed over, it is
// released with its name on the way out, and NewModule cleared: a module the
// host never took is never used again.
class PendingModule {
 public:
  PendingModule();
  ~PendingModule();
  PendingModule(const PendingModule &) = delete;
  PendingModule &operator=(const PendingModule &) = delete;

  explicit operator bool() const { return module_ != nullptr; }
  REALmoduleDefinition *get() const { return module_; }
  void handOver() { module_ = nullptr; }

 private:
  REALmoduleDefinition *module_;
};

// Fills the module record: a heap copy of `name`, the methods, the
// "Debugging" property, flags 4, the record version. False (nothing taken
// over) when the name copy cannot be allocated.
bool FillModule(REALmoduleDefinition *module, const char *name, REALmethodDefinition *methods, int64_t count);

// MarkProtected, the method and property fix-ups, then "PluginRegisterModule".
// False when the host lacks that service.
bool FixAndRegisterModule(REALmoduleDefinition *module);

#endif
