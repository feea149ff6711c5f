// Fuzzes the .strings reader through a bundle: the input is a strings table
// of the development region, read as the local info dictionary and looked up
// by a key taken from the input's first line.
#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/temp_bundle.h"

namespace {

const char kInfoPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\"><dict>"
    "<key>CFBundleIdentifier</key><string>com.example.fuzz.strings</string>"
    "<key>CFBundleDevelopmentRegion</key><string>en</string>"
    "</dict></plist>\n";

void Touch(CFStringRef s) {
  const CFIndex length = CFStringGetLength(s);
  std::vector<UniChar> units(static_cast<size_t>(length));
  if (length > 0) CFStringGetCharacters(s, CFRangeMake(0, length), units.data());
}

void TouchAll(CFDictionaryRef table) {
  const CFIndex count = CFDictionaryGetCount(table);
  std::vector<const void *> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  if (count > 0) CFDictionaryGetKeysAndValues(table, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) {
    for (const void *item : {keys[static_cast<size_t>(i)], values[static_cast<size_t>(i)]}) {
      if (item != nullptr && CFGetTypeID(item) == CFStringGetTypeID()) Touch(static_cast<CFStringRef>(item));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzz::TempBundle bundleFolder("strings");
  static const bool once = (bundleFolder.write("Contents/Info.plist", kInfoPlist), true);
  (void)once;
  bundleFolder.write("Contents/Resources/en.lproj/InfoPlist.strings", data, size);

  // A key to look up: the input up to its first line end, read as UTF-8.
  const uint8_t *end = std::find(data, data + size, static_cast<uint8_t>('\n'));
  CFStringRef key =
      CFStringCreateWithBytes(nullptr, data, static_cast<CFIndex>(end - data), kCFStringEncodingUTF8, false);
  CFBundleRef bundle = bundleFolder.open();
  if (bundle == nullptr) {
    std::fprintf(stderr, "the bundle folder must open\n");
    std::abort();
  }
  if (CFDictionaryRef local = CFBundleGetLocalInfoDictionary(bundle)) TouchAll(local);
  if (key != nullptr) {
    if (CFStringRef found = CFBundleCopyLocalizedString(bundle, key, nullptr, CFSTR("InfoPlist"))) {
      Touch(found);
      CFRelease(found);
    }
    CFRelease(key);
  }
  CFRelease(bundle);
  return 0;
}
