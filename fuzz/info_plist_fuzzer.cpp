// Fuzzes the reader of info files on bytes in memory (binary, XML, OpenStep
// text; every check before libplist and the conversion after it), then hands
// the values to a bundle and runs the queries built on its info dictionary.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/cf_walk.h"
#include "support/temp_bundle.h"

namespace {

// Made once: a bundle folder with an empty info file, whose dictionary each
// run fills with the input's values and empties again.
CFBundleRef TheBundle() {
  static fuzz::TempBundle folder("info-plist");
  static CFBundleRef bundle = [] {
    folder.write("Contents/Info.plist", std::string());
    CFBundleRef made = folder.open();
    if (made == nullptr) {
      std::fprintf(stderr, "the bundle folder must open\n");
      std::abort();
    }
    return made;
  }();
  return bundle;
}

void QueryBundle(CFBundleRef bundle) {
  (void)CFBundleGetVersionNumber(bundle);
  (void)CFBundleGetIdentifier(bundle);
  (void)CFBundleGetDevelopmentRegion(bundle);
  UInt32 type = 0, creator = 0;
  CFBundleGetPackageInfo(bundle, &type, &creator);
  fuzz::Walk(CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleNameKey));
  if (CFURLRef executable = CFBundleCopyExecutableURL(bundle)) CFRelease(executable);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CFTypeRef root = CFStandInCreatePropertyListFromBytes(data, static_cast<CFIndex>(size));
  if (root == nullptr) return 0;
  fuzz::Walk(root);
  if (CFGetTypeID(root) == CFDictionaryGetTypeID()) {
    CFDictionaryRef info = static_cast<CFDictionaryRef>(root);
    const CFIndex count = CFDictionaryGetCount(info);
    std::vector<const void *> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    if (count > 0) CFDictionaryGetKeysAndValues(info, keys.data(), values.data());
    CFBundleRef bundle = TheBundle();
    for (size_t i = 0; i < keys.size(); ++i)
      CFStandInBundleSetInfoValue(bundle, static_cast<CFStringRef>(keys[i]), values[i]);
    QueryBundle(bundle);
    for (const void *key : keys) CFStandInBundleSetInfoValue(bundle, static_cast<CFStringRef>(key), nullptr);
  }
  CFRelease(root);
  return 0;
}
