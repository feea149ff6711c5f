// REALPluginMain: reads the host, then registers everything, one line a step.
#include "plugin/plugin_main.h"

#include "bundle/bundle_class.h"
#include "frame/accessors.h"
#include "frame/class_extension.h"
#include "frame/debug_switch.h"
#include "frame/flag_fixups.h"
#include "frame/host_edge.h"
#include "frame/host_version.h"
#include "frame/state.h"
#include "plugin/globals_module.h"

namespace {

constexpr int64_t kInstanceAlignment = 16;

// Looked up once, here only: these two keep no slot.
template <typename Proc>
Proc LookUpOnce(const char *name) {
  return reinterpret_cast<Proc>(gResolver(name));
}

void ReadHostVersion() {
  if (gResolver == nullptr) return;
  if (auto getVersion = LookUpOnce<REALGetRBVersionProc>("REALGetRBVersion")) rbversion = getVersion();
}

void AnnounceRecordVersion() {
  if (auto announce = LookUpOnce<RegisterPluginVersionProc>("RegisterPluginVersion")) {
    announce(CurrentREALControlVersion);
  }
}

void RegisterBundleClass() {
  FixFlags(&BundleClass);
  BundleClass.dataSize = RoundedInstanceSize(BundleClass.dataSize);
  BundleClass.version = CurrentREALControlVersion;
  REALRegisterClass(&BundleClass);
}

void RegisterGlobalFunctions() {
  FixFlags(globalBundleMethods, kGlobalBundleMethodCount);
  if (TakesModules(HostVersion())) {
    ForHost(RegisterGlobalsModule);
    return;
  }
  for (REALmethodDefinition &method : globalBundleMethods) ForHost([&] { REALRegisterMethod(&method); });
}

// Each step runs through the host edge on its own: a host service that
// throws at one step costs that step alone, never the steps after it.
void Register() {
  ForHost(ReadHostVersion);
  CurrentREALControlVersion = RecordVersionFor(HostVersion());
  if (gResolver == nullptr) return;
  ForHost(AnnounceRecordVersion);
  gpartname = "CFBundle";
  ReadDebugSwitchFromEnvironment();
  ForHost([] { MyREALRegisterClassExtension(&ApplicationClass); });
  ForHost([] { MyREALRegisterClassExtension(&ConsoleApplicationClass); });
  ForHost(RegisterBundleClass);
  RegisterGlobalFunctions();
}

}  // namespace

int32_t RoundedInstanceSize(int32_t size) {
  int64_t rounded =
      (static_cast<int64_t>(size) + kInstanceAlignment - 1) / kInstanceAlignment * kInstanceAlignment;
  return rounded > INT32_MAX ? size : static_cast<int32_t>(rounded);
}

extern "C" void REALPluginMain(REALResolver resolver) noexcept {
  gResolver = resolver;
  // The steps guard themselves; this only keeps anything else from
  // unwinding into the host.
  ForHost(Register);
}
