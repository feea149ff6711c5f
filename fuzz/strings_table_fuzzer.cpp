// Fuzzes the .strings reader on bytes in memory (text in every encoding, and
// tables that are property lists), and a look-up by a key taken from the
// input's first line, as CFBundleCopyLocalizedString makes it. The table as
// a bundle keeps it (text kept as compact pairs) must answer every key as
// the dictionary does, and be a table exactly when the dictionary is one.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/cf_same.h"
#include "support/cf_walk.h"

namespace {

[[noreturn]] void Fail(const char *what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Every key of the dictionary and `extra`, looked up in both forms. Both
// forms are separate reads, so a NaN date or number is alike, not CFEqual.
void CompareForms(const uint8_t *data, size_t size, CFDictionaryRef table, CFStringRef extra) {
  std::vector<const void *> keys(static_cast<size_t>(CFDictionaryGetCount(table)));
  CFDictionaryGetKeysAndValues(table, keys.data(), nullptr);
  if (extra != nullptr) keys.push_back(extra);
  CFArrayRef asked =
      CFArrayCreate(nullptr, keys.data(), static_cast<CFIndex>(keys.size()), &kCFTypeArrayCallBacks);
  CFArrayRef kept = CFStandInCopyStringsTableValues(data, static_cast<CFIndex>(size), asked);
  if (kept == nullptr) Fail("the kept table refused a table the dictionary read");
  for (size_t i = 0; i < keys.size(); ++i) {
    const void *expected = CFDictionaryGetValue(table, keys[i]);
    const void *got = CFArrayGetValueAtIndex(kept, static_cast<CFIndex>(i));
    if (expected == nullptr ? got != kCFNull : !fuzz::SameValue(expected, got))
      Fail("the kept table answers a key otherwise than the dictionary");
  }
  CFRelease(kept);
  CFRelease(asked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CFDictionaryRef table = CFStandInCreateStringsTableFromBytes(data, static_cast<CFIndex>(size));
  if (table == nullptr) {
    if (CFArrayRef kept = CFStandInCopyStringsTableValues(data, static_cast<CFIndex>(size), nullptr)) {
      CFRelease(kept);
      Fail("the kept table read bytes the dictionary refused");
    }
    return 0;
  }
  if (CFGetTypeID(table) != CFDictionaryGetTypeID()) Fail("a string table must be a dictionary");
  fuzz::Walk(table);
  const uint8_t *end = std::find(data, data + size, static_cast<uint8_t>('\n'));
  CFStringRef key =
      CFStringCreateWithBytes(nullptr, data, static_cast<CFIndex>(end - data), kCFStringEncodingUTF8, false);
  if (key != nullptr) fuzz::Walk(CFDictionaryGetValue(table, key));
  CompareForms(data, size, table, key);
  if (key != nullptr) CFRelease(key);
  CFRelease(table);
  return 0;
}
