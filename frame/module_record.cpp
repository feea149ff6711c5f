// Allocating, filling, fixing and registering the modules built at load.
#include "frame/module_record.h"

#include "frame/accessors.h"
#include "frame/debug_switch.h"
#include "frame/flag_fixups.h"
#include "frame/log.h"
#include "frame/state.h"
#include "frame/zeroed_buffer.h"

void LogAllocationWarning(const char *warning) { LogMessageX("%s%s", kDebugPrefix, warning); }

PendingModule::PendingModule()
    : module_(
          static_cast<REALmoduleDefinition *>(platform::AllocateZeroed(1, sizeof(REALmoduleDefinition)))) {
  NewModule = module_;
}

PendingModule::~PendingModule() {
  if (module_ == nullptr) return;
  if (NewModule == module_) NewModule = nullptr;
  platform::Free(const_cast<char *>(module_->name));
  platform::Free(module_);
}

bool FillModule(REALmoduleDefinition *module, const char *name, REALmethodDefinition *methods,
                int64_t count) {
  ZeroedPtr<char> nameCopy = CopyText(name);
  if (!nameCopy) return false;
  module->version = CurrentREALControlVersion;
  module->name = nameCopy.release();  // owned by the record from here on
  module->methods = methods;
  module->methodCount = count;
  module->properties = DebuggingSharedProperties;
  module->propertyCount = 1;
  module->mFlags = kModuleFlags;
  return true;
}

bool FixAndRegisterModule(REALmoduleDefinition *module) {
  MarkProtected(module);
  FixFlags(module->methods, module->methodCount);
  FixFlags(module->properties, module->propertyCount);
  return REALRegisterModule(module);
}
