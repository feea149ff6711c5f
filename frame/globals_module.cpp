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

  PendingModule module;
  if (!module) {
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
  if (!FillModule(module.get(), name, methods.get(), kGlobalBundleMethodCount)) {
    LogAllocationWarning(kModuleAllocationWarning);
    return;
  }
  // The host keeps the record and its array for good; also when its
  // registration throws, as it may hold them already.
  auto handOver = [&] {
    methods.release();
    module.handOver();
  };
  try {
    if (!FixAndRegisterModule(module.get())) return;
  } catch (...) {
    handOver();
    throw;
  }
  handOver();
}
