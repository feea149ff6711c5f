// Fuzzes the .strings reader on bytes in memory (text in every encoding, and
// tables that are property lists), and a look-up by a key taken from the
// input's first line, as CFBundleCopyLocalizedString makes it.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/cf_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CFDictionaryRef table = CFStandInCreateStringsTableFromBytes(data, static_cast<CFIndex>(size));
  if (table == nullptr) return 0;
  if (CFGetTypeID(table) != CFDictionaryGetTypeID()) {
    std::fprintf(stderr, "a string table must be a dictionary\n");
    std::abort();
  }
  fuzz::Walk(table);
  const uint8_t *end = std::find(data, data + size, static_cast<uint8_t>('\n'));
  if (CFStringRef key = CFStringCreateWithBytes(nullptr, data, static_cast<CFIndex>(end - data),
                                                kCFStringEncodingUTF8, false)) {
    fuzz::Walk(CFDictionaryGetValue(table, key));
    CFRelease(key);
  }
  CFRelease(table);
  return 0;
}
