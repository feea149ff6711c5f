// The module CFBundleGlobalsKQZ: the six global functions and "Debugging".
#include <cstdio>

#include "bundle/bundle_class.h"
#include "frame/log.h"
#include "frame/module_record.h"
#include "frame/plugin_main.h"
#include "frame/state.h"
#include "frame/zeroed_buffer.h"

void RegisterGlobalsModule() {
  char name[kModuleNameBufferSize] = {};
  std::snprintf(name, sizeof name, "%s%s", gpartname, "GlobalsKQZ");

  // Kept even when a later step fails: NewModule refers to it.
  NewModule = static_cast<REALmoduleDefinition *>(platform::AllocateZeroed(1, sizeof(REALmoduleDefinition)));
  if (NewModule == nullptr) {
    LogAllocationWarning(kModuleAllocationWarning);
    return;
  }
  ZeroedPtr<REALmethodDefinition> methods =
      AllocateZeroedArray<REALmethodDefinition>(kGlobalBundleMethodCount);
  if (!methods) {
    LogAllocationWarning(kMethodAllocationWarning);
    return;
  }
  // Declarations stay shared with the static table.
  for (int i = 0; i < kGlobalBundleMethodCount; ++i) {
    methods.get()[i] = globalBundleMethods[i];
    methods.get()[i].mFlags |= kModuleMethodBit;
  }
  if (!FillModule(NewModule, name, methods.get(), kGlobalBundleMethodCount)) {
    LogAllocationWarning(kModuleAllocationWarning);
    return;
  }
  methods.release();  // the host keeps the array for good
  FixAndRegisterModule(NewModule);
}
