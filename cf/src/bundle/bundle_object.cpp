// The bundle object: built once from its directory; folders and tables read
// on demand and kept.
#include "bundle/bundle_object.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "bundle/bundle_files.h"
#include "bundle/bundle_registry.h"
#include "bundle/bundle_resources.h"
#include "bundle/localization.h"
#include "plist/plist_reader.h"
#include "plist/strings_table.h"
#include "runtime/file_paths.h"

namespace cfstandin::bundle {
namespace {

// A table of any size that fits in memory is read: the readers' depth and
// expansion bounds stop the hostile forms.
constexpr size_t kMaxTableBytes = size_t(PTRDIFF_MAX) / 2;
constexpr const char *kBaseLocalization = "Base";
constexpr const char *kLprojSuffix = ".lproj";

CFDictionaryRef ReadTable(const std::optional<std::string> &path) {
  if (!path) return nullptr;
  std::optional<std::string> bytes = ReadSmallFile(*path, kMaxTableBytes);
  if (!bytes) return nullptr;
  ReadFailure why;
  CFDictionaryRef table = ParseStringsTable(*bytes, &why);
  if (table == nullptr) LogUnreadList(*path, why);
  return table;
}

// `<name>.strings` and `<name>.stringsdict`, each found as a resource on its
// own (they may lie in different folders): the pairs of the first, with the
// entries of the second (a dictionary, or it is not used) over them.
CFDictionaryRef ReadMergedTable(Bundle &bundle, const std::string &name) {
  CFDictionaryRef strings = ReadTable(FindResourcePath(bundle, name, "strings"));
  Owned<CFDictionaryRef> plurals(ReadTable(FindResourcePath(bundle, name, "stringsdict")));
  if (!plurals) return strings;
  if (strings == nullptr) return plurals.release();
  Owned<CFDictionaryRef> pairs(strings);
  CFMutableDictionaryRef merged = CFDictionaryCreateMutableCopy(nullptr, 0, pairs.get());
  CFDictionaryApplyFunction(
      plurals.get(),
      [](const void *key, const void *value, void *into) {
        CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(into), key, value);
      },
      merged);
  return merged;
}

uint64_t NextSerial() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

bool EndsWith(const std::string &text, const std::string &tail) {
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The non-empty strings of CFBundleLocalizations when it is an array.
std::vector<std::string> DeclaredLocalizations(CFDictionaryRef info) {
  std::vector<std::string> names;
  CFTypeRef value = info != nullptr ? CFDictionaryGetValue(info, CFSTR("CFBundleLocalizations")) : nullptr;
  if (value == nullptr || CFGetTypeID(value) != CFArrayGetTypeID()) return names;
  const CFArrayRef array = static_cast<CFArrayRef>(value);
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
    CFTypeRef item = CFArrayGetValueAtIndex(array, i);
    if (item == nullptr || CFGetTypeID(item) != CFStringGetTypeID()) continue;
    std::optional<std::string> text = Utf8OfString(static_cast<CFStringRef>(item));
    if (text && !text->empty()) names.push_back(*text);
  }
  return names;
}

}  // namespace

CFTypeID BundleTypeID() {
  static const CFTypeID id = RegisterType("CFBundle");
  return id;
}

Bundle::Bundle(std::string path, Layout layout, CFURLRef given)
    : Object(BundleTypeID()), path_(std::move(path)), layout_(layout), serial_(NextSerial()) {
  UncountedScope quiet;
  // As the framework does: the URL asked for is turned into its path and a
  // directory URL made again from that, so it keeps the path as given.
  url_ = Owned<CFURLRef>(IsDirectoryUrlOf(given, path_) ? static_cast<CFURLRef>(CFRetain(given))
                                                        : MakeFileUrl(path_, true));
  info_ = Owned<CFMutableDictionaryRef>(ReadInfoDictionary(path_, layout_, &hasInfo_));
  identifier_ = Utf8OfString(InfoString(kCFBundleIdentifierKey)).value_or(std::string());
  userLanguages_ = UserLanguages();
}

Bundle::~Bundle() { ForgetBundle(path_, this); }

std::string Bundle::PathOf(Place place) const {
  const char *relative = RelativePathOf(layout_, place);
  return relative != nullptr ? JoinPath(path_, relative) : std::string();
}

std::string Bundle::DevelopmentRegion() const {
  return Utf8OfString(InfoString(kCFBundleDevelopmentRegionKey)).value_or(std::string());
}

const std::vector<std::string> &Bundle::localizations() const {
  std::call_once(localizationsOnce_, [this] {
    UncountedScope quiet;
    std::vector<std::string> names = DeclaredLocalizations(info_.get());
    for (const DirectoryEntry &entry : Folder("")->entries()) {
      if (EndsWith(entry.name, kLprojSuffix))
        names.push_back(
            entry.name.substr(0, entry.name.size() - std::char_traits<char>::length(kLprojSuffix)));
    }
    const std::string region = DevelopmentRegion();
    bool hasBase = false;
    bool hasRegion = false;
    for (const std::string &name : names) {
      hasBase = hasBase || name == kBaseLocalization;
      hasRegion = hasRegion || SameLocalization(name, region);
    }
    if (!region.empty() && ((hasBase && !hasRegion) || names.empty())) names.push_back(region);
    localizations_ = std::move(names);
  });
  return localizations_;
}

const std::vector<std::string> &Bundle::searchLanguages() const {
  std::call_once(searchOnce_, [this] {
    searchLanguages_ = SearchLanguages(userLanguages_, localizations(), DevelopmentRegion());
  });
  return searchLanguages_;
}

std::shared_ptr<const FolderIndex> Bundle::Folder(const std::string &relative) const {
  {
    std::lock_guard<std::mutex> guard(foldersLock_);
    auto found = folders_.find(relative);
    if (found != folders_.end()) return found->second;
  }
  // Read outside the lock: a large folder does not hold up other lookups. Two
  // threads may read the same folder at once; the first one kept wins.
  const std::string resources = PathOf(Place::kResources);
  auto index = std::make_shared<const FolderIndex>(relative.empty() ? resources : resources + "/" + relative);
  std::lock_guard<std::mutex> guard(foldersLock_);
  return folders_.emplace(relative, std::move(index)).first->second;
}

void Bundle::SetInfoValue(CFStringRef key, CFTypeRef value) {
  if (key == nullptr || !info_) return;
  UncountedScope quiet;
  if (value == nullptr) {
    CFDictionaryRemoveValue(info_.get(), key);
  } else {
    CFDictionarySetValue(info_.get(), key, value);
  }
}

CFStringRef Bundle::InfoString(CFStringRef key) const {
  if (!info_) return nullptr;
  UncountedScope quiet;
  CFTypeRef value = CFDictionaryGetValue(info_.get(), key);
  return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value)
                                                                       : nullptr;
}

CFDictionaryRef Bundle::LocalInfo() {
  std::call_once(localInfoOnce_, [this] {
    UncountedScope quiet;
    localInfo_ = Owned<CFDictionaryRef>(ReadTable(FindResourcePath(*this, "InfoPlist", "strings")));
  });
  return localInfo_.get();
}

CFDictionaryRef Bundle::Table(const std::string &name) {
  // A missing table is remembered too, so it is looked for only once.
  return tables_
      .FindOrAdd(name,
                 [&] {
                   UncountedScope quiet;
                   return Owned<CFDictionaryRef>(ReadMergedTable(*this, name));
                 })
      .get();
}

std::optional<std::string> Bundle::FoundExecutable() const {
  std::lock_guard<std::mutex> guard(executableLock_);
  return executable_;
}

void Bundle::RememberExecutable(const std::string &path) {
  std::lock_guard<std::mutex> guard(executableLock_);
  executable_ = path;
}

Bundle *AsBundle(CFTypeRef ref) { return AsKind<Bundle>(ref, BundleTypeID()); }

}  // namespace cfstandin::bundle
