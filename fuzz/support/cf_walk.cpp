// The walk over a value (see cf_walk.h).
#include "support/cf_walk.h"

#include <vector>

#include "bundle/value_typing.h"

namespace fuzz {
namespace {

// The readers bound nesting to 256 levels; this bounds the walk's recursion.
constexpr int kMaxDepth = 300;

// Declared ahead because WalkAt and WalkDictionary call each other.
void WalkAt(CFTypeRef value, int depth);

// `depth` is the dictionary's own level; its keys and values are walked one level deeper, as array
// elements are.
void WalkDictionary(CFDictionaryRef dictionary, int depth) {
  const CFIndex count = CFDictionaryGetCount(dictionary);
  std::vector<const void *> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  if (count > 0) CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) {
    WalkAt(keys[static_cast<size_t>(i)], depth + 1);
    WalkAt(values[static_cast<size_t>(i)], depth + 1);
  }
}

void WalkAt(CFTypeRef value, int depth) {
  // Null is accepted so that a look-up that found nothing can be passed straight in. A value at
  // depth 300 is still read, while one at 301 is skipped along with all it holds.
  if (value == nullptr || depth > kMaxDepth) return;
  const CFTypeID type = CFGetTypeID(value);
  (void)InfoValueClassName(type);
  (void)CFHash(value);
  if (type == CFStringGetTypeID()) {
    CFStringRef s = static_cast<CFStringRef>(value);
    const CFIndex length = CFStringGetLength(s);
    // Copying the text out makes the string produce every UTF-16 unit, whatever form it is stored
    // in.
    std::vector<UniChar> units(static_cast<size_t>(length));
    if (length > 0) CFStringGetCharacters(s, CFRangeMake(0, length), units.data());
  } else if (type == CFDataGetTypeID()) {
    CFDataRef d = static_cast<CFDataRef>(value);
    const CFIndex length = CFDataGetLength(d);
    const UInt8 *bytes = CFDataGetBytePtr(d);
    // The result is never used, so `volatile` keeps the compiler from removing the loop and with
    // it the byte reads that the sanitizers check.
    volatile UInt8 sink = 0;
    for (CFIndex i = 0; i < length; ++i) sink = static_cast<UInt8>(sink ^ bytes[i]);
  } else if (type == CFDateGetTypeID()) {
    // Volatile for the same reason as the data bytes above: the value is read and then dropped.
    volatile double sink = CFDateGetAbsoluteTime(static_cast<CFDateRef>(value));
    (void)sink;
  } else if (type == CFArrayGetTypeID()) {
    CFArrayRef a = static_cast<CFArrayRef>(value);
    for (CFIndex i = 0, n = CFArrayGetCount(a); i < n; ++i) WalkAt(CFArrayGetValueAtIndex(a, i), depth + 1);
  } else if (type == CFDictionaryGetTypeID()) {
    WalkDictionary(static_cast<CFDictionaryRef>(value), depth);
  }
}

}  // namespace

void Walk(CFTypeRef value) { WalkAt(value, 0); }

}  // namespace fuzz
