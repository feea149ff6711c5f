// Allocating, filling, fixing and registering the modules built at load.
#include "frame/module_record.h"

#include "frame/accessors.h"
#include "frame/debug_switch.h"
#include "frame/flag_fixups.h"
#include "frame/log.h"
#include "frame/state.h"
#include "frame/zeroed_buffer.h"

// Carries a module record from allocation to the host and frees what the host has not taken. The
// order is allocate, filling the array from methods(), fill, then registerWithHost; the later
// steps dereference the record unchecked, so they need allocate to have succeeded. handOver drops
// the pointers, which leaves the destructor nothing to free.
void LogAllocationWarning(const char *warning) { LogMessageX("%s%s", kDebugPrefix, warning); }

PendingModule::~PendingModule() {
  if (methods_ != nullptr && declarations_ == Declarations::OwnedByModule) {
    // Entries not made yet are still zero, so their declaration is null.
    for (int64_t i = 0; i < methodCount_; ++i) platform::Free(const_cast<char *>(methods_[i].declaration));
  }
  platform::Free(methods_);
  if (module_ == nullptr) return;
  // Cleared only while it still points at this record, so another module's pointer survives.
  if (NewModule == module_) NewModule = nullptr;
  platform::Free(const_cast<char *>(module_->name));
  platform::Free(module_);
}

bool PendingModule::allocate(int64_t methodCount) {
  module_ = AllocateZeroedArray<REALmoduleDefinition>(1).release();
  NewModule = module_;
  if (module_ == nullptr) {
    LogAllocationWarning(kModuleAllocationWarning);
    return false;
  }
  if (methodCount > 0) {
    methods_ = AllocateZeroedArray<REALmethodDefinition>(static_cast<size_t>(methodCount)).release();
  }
  if (methods_ == nullptr) {
    LogAllocationWarning(kMethodAllocationWarning);
    return false;
  }
  methodCount_ = methodCount;
  return true;
}

bool PendingModule::fill(const char *name) {
  // Copied before the record is touched, so a failed copy leaves the record zeroed.
  ZeroedPtr<char> nameCopy = CopyText(name);
  if (!nameCopy) {
    LogAllocationWarning(kModuleAllocationWarning);
    return false;
  }
  module_->version = CurrentREALControlVersion;
  module_->name = nameCopy.release();  // owned by the record from here on
  module_->methods = methods_;
  module_->methodCount = methodCount_;
  // This is the static table itself, not a copy: the destructor must not free it, and the fix-ups
  // in registerWithHost change the shared entry.
  module_->properties = DebuggingSharedProperties;
  module_->propertyCount = 1;
  module_->mFlags = kModuleFlags;
  return true;
}

bool PendingModule::registerWithHost() {
  MarkProtected(module_);
  FixFlags(module_->methods, module_->methodCount);
  FixFlags(module_->properties, module_->propertyCount);
  bool taken = false;
  try {
    taken = REALRegisterModule(module_);
  } catch (...) {
    handOver();  // the host may hold the record already
    throw;
  }
  if (taken) handOver();
  return taken;
}

// NewModule keeps pointing at the record, because the destructor returns on a null module_ before
// clearing it.
void PendingModule::handOver() {
  module_ = nullptr;
  methods_ = nullptr;
}
