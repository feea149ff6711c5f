// The module CFBundleGlobalsKQZ: the six global functions and "Debugging".
#include "plugin/globals_module.h"

#include <cstdio>

#include "bundle/bundle_class.h"
#include "frame/module_record.h"
#include "frame/state.h"

// Copies the global method table into a module record, adding the module bit to each copy, and
// registers it only if allocating and filling succeed. gpartname must be set beforehand, since the
// module name starts with it.
void RegisterGlobalsModule() {
  char name[kModuleNameBufferSize] = {};
  std::snprintf(name, sizeof name, "%s%s", gpartname, "GlobalsKQZ");

  PendingModule module(Declarations::SharedWithTable);
  if (!module.allocate(kGlobalBundleMethodCount)) return;
  for (int i = 0; i < kGlobalBundleMethodCount; ++i) {
    module.methods()[i] = globalBundleMethods[i];
    module.methods()[i].mFlags |= kModuleMethodBit;
  }
  if (!module.fill(name)) return;
  module.registerWithHost();
}
