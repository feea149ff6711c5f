// Small helpers shared by the stand-in's tests: an owning holder for +1
// references and string conversions for readable expectations.
#ifndef KQZ_TESTS_CF_TEST_SUPPORT_H
#define KQZ_TESTS_CF_TEST_SUPPORT_H

#include <CFStandIn/CFOwned.h>
#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <vector>

namespace cftest {

// Releases a +1 reference when it goes out of scope.
template <typename Ref>
using Held = CFOwned<Ref>;

inline std::u16string Units(CFStringRef string) {
  std::u16string units(size_t(CFStringGetLength(string)), u'\0');
  CFStringGetCharacters(string, CFRangeMake(0, CFIndex(units.size())),
                        reinterpret_cast<UniChar *>(units.data()));
  return units;
}

inline std::string Utf8(CFStringRef string) {
  if (string == nullptr) return "<null>";
  std::vector<char> buffer(
      size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8)) + 1);
  if (!CFStringGetCString(string, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8))
    return "<bad>";
  return buffer.data();
}

inline CFStringRef NewString(const char *utf8) {
  return CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
}

}  // namespace cftest

#endif
