// Localized strings: the table's value for a key, with the framework's
// fall-backs for a missing key, value or table.
#include <CoreFoundation/CFBundle.h>

#include "bundle_files.h"
#include "bundle_object.h"

namespace cfstandin::bundle {
namespace {

constexpr const char *kDefaultTable = "Localizable";

bool IsEmptyOrNull(CFStringRef string) { return string == nullptr || CFStringGetLength(string) == 0; }

CFStringRef CopyLocalizedString(CFBundleRef ref, CFStringRef key, CFStringRef value, CFStringRef tableName) {
  UncountedScope quiet;
  if (key == nullptr)
    return value != nullptr ? static_cast<CFStringRef>(CFRetain(value)) : NewStringFromText("");
  std::string table = kDefaultTable;
  if (!IsEmptyOrNull(tableName)) {
    // A table name that would leave the bundle finds no table.
    std::optional<std::string> name = Utf8OfString(tableName);
    table = name && IsContainedName(*name) ? *name : std::string();
  }
  Bundle *bundle = AsBundle(ref);
  CFDictionaryRef strings = bundle != nullptr && !table.empty() ? bundle->Table(table) : nullptr;
  CFTypeRef found = strings != nullptr ? CFDictionaryGetValue(strings, key) : nullptr;
  if (found != nullptr && CFGetTypeID(found) == CFStringGetTypeID())
    return static_cast<CFStringRef>(CFRetain(found));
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
