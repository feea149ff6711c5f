// Filling, fixing and registering the modules built at load.
#include "frame/module_record.h"

#include "frame/accessors.h"
#include "frame/debug_switch.h"
#include "frame/flag_fixups.h"
#include "frame/log.h"
#include "frame/state.h"
#include "frame/zeroed_buffer.h"

void LogAllocationWarning(const char *warning) { LogMessageX("%s%s", kDebugPrefix, warning); }

bool FillModule(REALmoduleDefinition *module, const char *name, REALmethodDefinition *methods,
                int64_t count) {
  ZeroedPtr<char> nameCopy = CopyText(name);
  if (!nameCopy) return false;
  module->version = CurrentREALControlVersion;
  module->name = nameCopy.release();  // the host keeps it for good
  module->methods = methods;
  module->methodCount = count;
  module->properties = DebuggingSharedProperties;
  module->propertyCount = 1;
  module->mFlags = kModuleFlags;
  return true;
}

void FixAndRegisterModule(REALmoduleDefinition *module) {
  MarkProtected(module);
  FixFlags(module->methods, module->methodCount);
  FixFlags(module->properties, module->propertyCount);
  REALRegisterModule(module);
}
