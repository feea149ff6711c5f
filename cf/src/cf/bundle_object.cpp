// The bundle object: built once from its directory; tables read on demand.
#include "bundle_object.h"

#include "bundle_files.h"
#include "bundle_registry.h"
#include "bundle_resources.h"
#include "bundle_version.h"
#include "localization.h"
#include "plist_reader.h"
#include "strings_table.h"

namespace cfstandin::bundle {
namespace {

// Information files and string tables are small; anything larger is not read.
constexpr size_t kMaxFileBytes = 16u << 20;

// The CFType callbacks make the dictionary retain its keys and values and compare keys by content,
// so an equal string finds an entry whichever object it is.
CFMutableDictionaryRef NewMutableDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

// The parsed info file with the two keys the framework adds, or an empty
// dictionary for an absent or broken one.
CFMutableDictionaryRef ReadInfo(const std::string &infoPath) {
  std::optional<std::string> bytes = ReadSmallFile(infoPath, kMaxFileBytes);
  Owned<CFTypeRef> root(bytes ? ReadPropertyList(*bytes) : nullptr);
  // A missing, oversized or unparsable file and a root that is not a dictionary all end here, so a
  // bundle can be made without usable info.
  if (!root || CFGetTypeID(root.get()) != CFDictionaryGetTypeID()) return NewMutableDictionary();
  // The reader's dictionaries are mutable and this one is ours alone: no copy.
  CFMutableDictionaryRef info = static_cast<CFMutableDictionaryRef>(const_cast<void *>(root.release()));
  Owned<CFURLRef> infoUrl(MakeFileUrl(infoPath, false));
  if (infoUrl) CFDictionarySetValue(info, CFSTR("CFBundleInfoPlistURL"), infoUrl.get());
  if (std::optional<UInt32> version = VersionNumberOf(CFDictionaryGetValue(info, kCFBundleVersionKey))) {
    // CFNumber has no unsigned types, so the value is widened first: 4294967295 would turn into -1
    // as a 32-bit signed number.
    const SInt64 number = *version;
    Owned<CFNumberRef> numeric(CFNumberCreate(nullptr, kCFNumberSInt64Type, &number));
    if (numeric) CFDictionarySetValue(info, CFSTR("CFBundleNumericVersion"), numeric.get());
  }
  return info;
}

CFDictionaryRef ReadTable(const std::optional<std::string> &path) {
  if (!path) return nullptr;
  std::optional<std::string> bytes = ReadSmallFile(*path, kMaxFileBytes);
  return bytes ? ParseStringsTable(*bytes) : nullptr;
}

}  // namespace

CFTypeID BundleTypeID() {
  // A function-local static is initialized once even with several threads, so the type is
  // registered a single time.
  static const CFTypeID id = RegisterType("CFBundle");
  return id;
}

// The order matters: path_ is declared before layout_, so DetectLayout sees the stored path and
// not the moved-from parameter. The info dictionary must be read before the development region is
// looked up in it; without that key the region stays empty.
Bundle::Bundle(std::string path)
    : Object(BundleTypeID()), path_(std::move(path)), layout_(DetectLayout(path_)) {
  UncountedScope quiet;
  url_ = Owned<CFURLRef>(MakeFileUrl(path_, true));
  info_ = Owned<CFMutableDictionaryRef>(ReadInfo(PathOf(Place::kInfoPlist)));
  std::string region;
  if (std::optional<std::string> text = Utf8OfString(InfoString(kCFBundleDevelopmentRegionKey)))
    region = *text;
  preferredLocalizations_ = PreferredLocalizations(region);
}

Bundle::~Bundle() { ForgetBundle(path_, this); }

const std::vector<std::string> &Bundle::localizations() const {
  // Uses its own once flag rather than tablesLock_, because LocalInfo and Table call this while
  // holding that lock, and locking a std::mutex twice on one thread is not allowed.
  std::call_once(localizationsOnce_, [this] {
    localizations_ =
        OrderLocalizations(preferredLocalizations_, AvailableLocalizations(PathOf(Place::kResources)));
  });
  return localizations_;
}

// The qualifier is needed because the member's name hides the free function.
std::string Bundle::PathOf(Place place) const { return bundle::PathOf(layout_, path_, place); }

// A change made here does not reach preferredLocalizations_, which was worked out in the
// constructor.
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
  // The string is borrowed from the dictionary; replacing or removing the key through SetInfoValue
  // may release it.
  return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value)
                                                                       : nullptr;
}

CFDictionaryRef Bundle::LocalInfo() {
  std::lock_guard<std::mutex> guard(tablesLock_);
  if (!localInfoRead_) {
    // Set before the attempt, so a missing file is remembered and not looked for again.
    localInfoRead_ = true;
    UncountedScope quiet;
    const std::vector<std::string> &order = localizations();
    // Only the first localization is tried. With "en" in front the file is
    // en.lproj/InfoPlist.strings under the resources folder; later languages are no fallback.
    if (!order.empty()) {
      const std::string file =
          JoinPath(JoinPath(PathOf(Place::kResources), order.front() + ".lproj"), "InfoPlist.strings");
      localInfo_ = Owned<CFDictionaryRef>(
          ReadTable(IsRegularFile(file) ? std::optional<std::string>(file) : std::nullopt));
    }
  }
  return localInfo_.get();
}

CFDictionaryRef Bundle::Table(const std::string &name) {
  // Held through the read as well, so two threads asking for the same table cannot both load it.
  std::lock_guard<std::mutex> guard(tablesLock_);
  auto found = tables_.find(name);
  if (found != tables_.end()) return found->second.get();
  UncountedScope quiet;
  // A missing table is remembered too, so it is looked for only once.
  CFDictionaryRef table = ReadTable(FindResource(*this, ResourceQuery{name, "strings", ""}, localizations()));
  // The map owns the table and entries are not removed, so the borrowed pointer lasts as long as
  // the bundle.
  return tables_.emplace(name, Owned<CFDictionaryRef>(table)).first->second.get();
}

Bundle *AsBundle(CFTypeRef ref) { return AsKind<Bundle>(ref, BundleTypeID()); }

}  // namespace cfstandin::bundle
