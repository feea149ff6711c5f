// Fuzzes the plug-in's GetValueForInfoDictionaryKey as host code calls it:
// the plug-in is loaded once into the simulated host, a bundle is made with
// CreateBundleKQZ, and each run puts the values of the input (read as an info
// file in memory) into that bundle's info dictionary and asks for every key,
// so each value goes through the plug-in's typing and wrapping.
#include <CFStandIn/Platform.h>
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hostsim/host.h"
#include "plugin/plugin_main.h"
#include "support/temp_bundle.h"

namespace {

// Keys asked per run; more add time, not paths.
constexpr size_t kMaxKeys = 8;

void DropMessage(void *, const char *) {}

[[noreturn]] void Fail(const char *what, const std::string &detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

struct Harness {
  fuzz::TempBundle folder{"plugin-info-value"};
  hostsim::Host host;
  hostsim::Object bundle;
  CFBundleRef cfBundle = nullptr;

  Harness() {
    CFStandInSetSyslogEnabled(false);
    CFStandInSetLogSink(DropMessage, nullptr);
    folder.write("Contents/Info.plist", std::string());
    hostsim::LoadResult loaded = host.loadEntry(REALPluginMain);
    if (!loaded.ok) Fail("the plug-in must load", loaded.error);
    bundle = host.callGlobal("CreateBundleKQZ", {host.newFolderItem(folder.path().string())}).object;
    cfBundle = static_cast<CFBundleRef>(const_cast<void *>(host.cfRef(bundle.get())));
    if (cfBundle == nullptr) Fail("CreateBundleKQZ must make a bundle", folder.path().string());
  }
};

// Never destroyed: no host outlives the simulator's own statics at exit.
Harness &TheHarness() {
  static Harness *const harness = new Harness;
  return *harness;
}

void Ask(Harness &h, CFStringRef key) {
  hostsim::Object wrappedKey = h.host.newWrapper("CFStringKQZ", key);
  hostsim::CallResult result = h.host.callMethod(h.bundle, "GetValueForInfoDictionaryKey", {wrappedKey});
  if (!result.ok()) Fail("GetValueForInfoDictionaryKey must answer", result.error);
  CFTypeRef expected = CFBundleGetValueForInfoDictionaryKey(h.cfBundle, key);
  if (result.object) {
    if (h.host.cfRef(result.object.get()) != expected) Fail("the wrapper must hold the value", "");
    (void)h.host.className(result.object.get());
  } else if (expected != nullptr && CFGetTypeID(expected) != CFNullGetTypeID()) {
    // kCFNull (binary marker 0x00) is handed to host code as Nil.
    Fail("a value present must come back", "");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Harness &h = TheHarness();
  CFTypeRef root = CFStandInCreatePropertyListFromBytes(data, static_cast<CFIndex>(size));
  if (root == nullptr) return 0;
  if (CFGetTypeID(root) == CFDictionaryGetTypeID()) {
    CFDictionaryRef info = static_cast<CFDictionaryRef>(root);
    const size_t count = static_cast<size_t>(CFDictionaryGetCount(info));
    std::vector<const void *> keys(count), values(count);
    if (count > 0) CFDictionaryGetKeysAndValues(info, keys.data(), values.data());
    // A binary list may have keys of any plain type; an info dictionary's are strings.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
      if (CFGetTypeID(keys[i]) != CFStringGetTypeID()) continue;
      keys[kept] = keys[i];
      values[kept++] = values[i];
    }
    keys.resize(kept);
    if (keys.size() > kMaxKeys) keys.resize(kMaxKeys);
    h.host.clearLogs();
    for (size_t i = 0; i < keys.size(); ++i)
      CFStandInBundleSetInfoValue(h.cfBundle, static_cast<CFStringRef>(keys[i]), values[i]);
    for (const void *key : keys) Ask(h, static_cast<CFStringRef>(key));
    for (const void *key : keys)
      CFStandInBundleSetInfoValue(h.cfBundle, static_cast<CFStringRef>(key), nullptr);
    hostsim::Audit audit = h.host.audit();
    if (!audit.objectsLockedByPlugin.empty() || !audit.stringsLockedByPlugin.empty() || !audit.faults.empty())
      Fail("the host's audit is not clean", audit.text());
  }
  CFRelease(root);
  return 0;
}
