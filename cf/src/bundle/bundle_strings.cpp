// Localized strings: the table's value for a key, with the framework's
// fall-backs for a missing key, value or table.
#include <CoreFoundation/CFBundle.h>

#include "bundle/bundle_files.h"
#include "bundle/bundle_object.h"

namespace cfstandin::bundle {
namespace {

constexpr const char *kDefaultTable = "Localizable";

bool IsEmptyOrNull(CFStringRef string) { return string == nullptr || CFStringGetLength(string) == 0; }

CFStringRef CopyLocalizedString(CFBundleRef ref, CFStringRef key, CFStringRef value, CFStringRef tableName) {
  UncountedScope quiet;
  if (key == nullptr)
    return value != nullptr ? static_cast<CFStringRef>(CFRetain(value)) : NewStringFromText("");
  std::optional<std::string> name =
      IsEmptyOrNull(tableName) ? std::string(kDefaultTable) : Utf8OfString(tableName);
  Bundle *bundle = AsBundle(ref);
  CFDictionaryRef strings = bundle != nullptr && name ? bundle->Table(*name) : nullptr;
  // A value comes back as stored, whatever its type.
  CFTypeRef found = strings != nullptr ? CFDictionaryGetValue(strings, key) : nullptr;
  if (found != nullptr) return static_cast<CFStringRef>(CFRetain(found));
  return static_cast<CFStringRef>(CFRetain(IsEmptyOrNull(value) ? key : value));
}

}  // namespace
}  // namespace cfstandin::bundle

extern "C" {

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::bundle::CopyLocalizedString(bundle, key, value, tableName);
}

}  // extern "C"
