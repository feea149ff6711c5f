// The bundle object: built once from its directory; folders and tables read
// on demand and kept.
#include "bundle/bundle_object.h"

#include <atomic>
#include <cstdint>

#include "bundle/bundle_cf_helpers.h"
#include "bundle/bundle_files.h"
#include "bundle/bundle_registry.h"
#include "bundle/localization.h"
#include "runtime/file_paths.h"

namespace cfstandin::bundle {
namespace {

uint64_t NextSerial() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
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
  const std::optional<std::string> identifier = Utf8OfString(InfoString(kCFBundleIdentifierKey));
  hasIdentifier_ = identifier.has_value();
  identifier_ = identifier.value_or(std::string());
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

const std::vector<std::string> &Bundle::searchLanguages() const {
  searchOnce_.Run(
      [this] { searchLanguages_ = SearchLanguages(userLanguages_, localizations(), DevelopmentRegion()); });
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
