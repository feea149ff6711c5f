// What every module built at load shares: its record and method array from
// allocation until the host has them, its fill, and the fix-ups before it is
// registered.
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

// Whose are the declaration texts of the module's method records.
enum class Declarations { SharedWithTable, OwnedByModule };

// A module on its way to the host. Until the host has it, the record (kept in
// NewModule), its name, its method array and, when owned, the declarations
// are released on the way out and NewModule cleared: a module the host never
// took is never used again.
class PendingModule {
 public:
  explicit PendingModule(Declarations declarations) : declarations_(declarations) {}
  ~PendingModule();
  PendingModule(const PendingModule &) = delete;
  PendingModule &operator=(const PendingModule &) = delete;

  // The zeroed record, stored in NewModule, then a zeroed array of
  // `methodCount` records. False, with the warning of whichever failed, when
  // one cannot be allocated or `methodCount` is below 1.
  bool allocate(int64_t methodCount);

  // The method array, to be filled in place.
  REALmethodDefinition *methods() const { return methods_; }

  // Fills the record: a heap copy of `name`, the methods, the "Debugging"
  // property, flags 4, the record version. False, logged, when the name copy
  // cannot be allocated.
  bool fill(const char *name);

  // MarkProtected, the method and property fix-ups, then "PluginRegisterModule".
  // From that call on the host keeps everything, also when it throws. False
  // when the host lacks the service.
  bool registerWithHost();

 private:
  void handOver();

  Declarations declarations_;
  REALmoduleDefinition *module_ = nullptr;
  REALmethodDefinition *methods_ = nullptr;
  int64_t methodCount_ = 0;
};

#endif
