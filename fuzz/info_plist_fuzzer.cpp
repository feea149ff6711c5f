// Fuzzes opening a bundle whose Info.plist holds any bytes: the stand-in's
// conversion of what libplist returns, the bundle queries built on it, and
// the plug-in's typing of every value found.
#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bundle/value_typing.h"
#include "support/temp_bundle.h"

namespace {

// Deep enough for any plist libplist accepts; bounds the recursion of a walk.
constexpr int kMaxDepth = 64;

void Walk(CFTypeRef value, int depth);

void WalkDictionary(CFDictionaryRef dictionary, int depth) {
  const CFIndex count = CFDictionaryGetCount(dictionary);
  std::vector<const void *> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  if (count > 0) CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) {
    Walk(keys[static_cast<size_t>(i)], depth + 1);
    Walk(values[static_cast<size_t>(i)], depth + 1);
  }
}

// Reads every value the way a caller would, so a broken object shows.
void Walk(CFTypeRef value, int depth) {
  if (value == nullptr || depth > kMaxDepth) return;
  const CFTypeID type = CFGetTypeID(value);
  (void)InfoValueClassName(type);
  (void)CFHash(value);
  if (type == CFStringGetTypeID()) {
    CFStringRef s = static_cast<CFStringRef>(value);
    const CFIndex length = CFStringGetLength(s);
    std::vector<UniChar> units(static_cast<size_t>(length));
    if (length > 0) CFStringGetCharacters(s, CFRangeMake(0, length), units.data());
  } else if (type == CFDataGetTypeID()) {
    CFDataRef d = static_cast<CFDataRef>(value);
    const CFIndex length = CFDataGetLength(d);
    const UInt8 *bytes = CFDataGetBytePtr(d);
    volatile UInt8 sink = 0;
    for (CFIndex i = 0; i < length; ++i) sink = static_cast<UInt8>(sink ^ bytes[i]);
  } else if (type == CFArrayGetTypeID()) {
    CFArrayRef a = static_cast<CFArrayRef>(value);
    for (CFIndex i = 0, n = CFArrayGetCount(a); i < n; ++i) Walk(CFArrayGetValueAtIndex(a, i), depth + 1);
  } else if (type == CFDictionaryGetTypeID()) {
    WalkDictionary(static_cast<CFDictionaryRef>(value), depth);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzz::TempBundle bundleFolder("info-plist");
  bundleFolder.write("Contents/Info.plist", data, size);
  CFBundleRef bundle = bundleFolder.open();
  if (bundle == nullptr) {
    std::fprintf(stderr, "a bundle folder with any Info.plist must open\n");
    std::abort();
  }
  Walk(CFBundleGetInfoDictionary(bundle), 0);
  (void)CFBundleGetVersionNumber(bundle);
  (void)CFBundleGetIdentifier(bundle);
  (void)CFBundleGetDevelopmentRegion(bundle);
  UInt32 type = 0, creator = 0;
  CFBundleGetPackageInfo(bundle, &type, &creator);
  Walk(CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleNameKey), 0);
  if (CFURLRef executable = CFBundleCopyExecutableURL(bundle)) CFRelease(executable);
  if (CFArrayRef localizations = CFBundleCopyBundleLocalizations(bundle)) {
    Walk(localizations, 0);
    CFRelease(localizations);
  }
  CFRelease(bundle);
  return 0;
}
