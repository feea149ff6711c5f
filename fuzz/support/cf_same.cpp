// The comparison of two reads (see cf_same.h).
#include "support/cf_same.h"

#include <cmath>
#include <vector>

namespace fuzz {
namespace {

// Integer numbers are turned away before the conversion, since only a floating-point CFNumber can
// hold NaN.
bool IsNaN(CFTypeRef value, CFTypeID type) {
  if (type == CFDateGetTypeID()) return std::isnan(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)));
  if (type != CFNumberGetTypeID() || !CFNumberIsFloatType(static_cast<CFNumberRef>(value))) return false;
  double d = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &d);
  return std::isnan(d);
}

std::vector<const void *> Entries(CFDictionaryRef d) {
  const auto count = static_cast<size_t>(CFDictionaryGetCount(d));
  // Keys fill the first half and values the second: with three entries, keys sit at 0 to 2 and
  // values at 3 to 5.
  std::vector<const void *> entries(2 * count);
  if (count > 0) CFDictionaryGetKeysAndValues(d, entries.data(), entries.data() + count);
  return entries;
}

}  // namespace

bool SameValue(CFTypeRef a, CFTypeRef b) {
  if (a == nullptr || b == nullptr) return a == b;
  // A container with a NaN anywhere inside can fail here too, so arrays and dictionaries are taken
  // apart below until the differing leaf is found.
  if (CFEqual(a, b)) return true;
  const CFTypeID type = CFGetTypeID(a);
  if (type != CFGetTypeID(b)) return false;
  if (type == CFArrayGetTypeID()) {
    const auto x = static_cast<CFArrayRef>(a), y = static_cast<CFArrayRef>(b);
    const CFIndex count = CFArrayGetCount(x);
    if (count != CFArrayGetCount(y)) return false;
    for (CFIndex i = 0; i < count; ++i) {
      if (!SameValue(CFArrayGetValueAtIndex(x, i), CFArrayGetValueAtIndex(y, i))) return false;
    }
    return true;
  }
  if (type == CFDictionaryGetTypeID()) {
    const std::vector<const void *> x = Entries(static_cast<CFDictionaryRef>(a));
    const std::vector<const void *> y = Entries(static_cast<CFDictionaryRef>(b));
    // Equal sizes mean equal entry counts, so index i is a key in both vectors or a value in both.
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
      if (!SameValue(x[i], y[i])) return false;
    }
    return true;
  }
  // Leaves that CFEqual told apart end here: two different strings give false, two NaN dates true.
  return IsNaN(a, type) && IsNaN(b, type);
}

}  // namespace fuzz
