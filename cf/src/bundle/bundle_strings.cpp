// Strings tables: found as resources, read once per bundle and kept (the
// local info dictionary too), and the localized string of a key, with the
// framework's fall-backs for a missing key, value or table.
#include <CoreFoundation/CFBundle.h>

#include "bundle/bundle_cf_helpers.h"
#include "bundle/bundle_files.h"
#include "bundle/bundle_object.h"
#include "bundle/bundle_resources.h"
#include "plist/plist_reader.h"
#include "plist/strings_table.h"

namespace cfstandin::bundle {
namespace {

CFDictionaryRef ReadTable(const std::optional<std::string> &path) {
  if (!path) return nullptr;
  std::optional<std::string> bytes = ReadSmallFile(*path, kMaxListFileBytes);
  if (!bytes) return nullptr;
  plist::ReadFailure why;
  CFDictionaryRef table = plist::ParseStringsTable(*bytes, &why);
  if (table == nullptr) plist::LogUnreadList(*path, why);
  return table;
}

// `<name>.strings` and `<name>.stringsdict`, each found as a resource on its
// own (they may lie in different folders): the pairs of the first, with the
// entries of the second (a dictionary, or it is not used) over them.
std::unique_ptr<plist::StringsTable> ReadMergedTable(Bundle &bundle, const std::string &name) {
  std::unique_ptr<plist::StringsTable> strings;
  if (std::optional<std::string> path = FindResourcePath(bundle, name, "strings")) {
    if (std::optional<std::string> bytes = ReadSmallFile(*path, kMaxListFileBytes)) {
      plist::ReadFailure why;
      strings = plist::ReadStringsTable(*bytes, &why);
      if (!strings) plist::LogUnreadList(*path, why);
    }
  }
  Owned<CFDictionaryRef> plurals(ReadTable(FindResourcePath(bundle, name, "stringsdict")));
  if (!plurals) return strings;
  if (!strings) return std::make_unique<plist::StringsTable>(std::move(plurals));
  strings->PutOver(std::move(plurals));
  return strings;
}

constexpr const char *kDefaultTable = "Localizable";

bool IsEmptyOrNull(CFStringRef string) { return string == nullptr || CFStringGetLength(string) == 0; }

CFStringRef CopyLocalizedString(CFBundleRef ref, CFStringRef key, CFStringRef value, CFStringRef tableName) {
  UncountedScope quiet;
  if (key == nullptr)
    return value != nullptr ? static_cast<CFStringRef>(CFRetain(value)) : NewStringFromText("");
  std::optional<std::string> name =
      IsEmptyOrNull(tableName) ? std::string(kDefaultTable) : Utf8OfString(tableName);
  Bundle *bundle = AsBundle(ref);
  const plist::StringsTable *strings = bundle != nullptr && name ? bundle->Table(*name) : nullptr;
  // A value comes back as stored, whatever its type.
  CFTypeRef found = strings != nullptr ? strings->Find(key) : nullptr;
  if (found != nullptr) return static_cast<CFStringRef>(CFRetain(found));
  return static_cast<CFStringRef>(CFRetain(IsEmptyOrNull(value) ? key : value));
}

}  // namespace

CFDictionaryRef Bundle::LocalInfo() {
  localInfoOnce_.Run([this] {
    UncountedScope quiet;
    localInfo_ = Owned<CFDictionaryRef>(ReadTable(FindResourcePath(*this, "InfoPlist", "strings")));
  });
  return localInfo_.get();
}

const plist::StringsTable *Bundle::Table(const std::string &name) {
  // A missing table is remembered too, so it is looked for only once.
  return tables_
      .FindOrAdd(name,
                 [&] {
                   UncountedScope quiet;
                   return std::unique_ptr<const plist::StringsTable>(ReadMergedTable(*this, name));
                 })
      .get();
}

}  // namespace cfstandin::bundle

extern "C" {

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::bundle::CopyLocalizedString(bundle, key, value, tableName);
}

}  // extern "C"
