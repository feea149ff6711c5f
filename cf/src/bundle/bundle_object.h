// The stand-in's bundle object: a directory on disk with its layout, its
// information dictionary, its localizations and what was read of it so far.
#ifndef CFSTANDIN_BUNDLE_OBJECT_H
#define CFSTANDIN_BUNDLE_OBJECT_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bundle/bundle_folder_index.h"
#include "bundle/bundle_layout.h"
#include "plist/strings_table.h"
#include "runtime/insert_only_map.h"
#include "runtime/once.h"
#include "runtime/runtime.h"

namespace cfstandin::bundle {

CFTypeID BundleTypeID();

class Bundle final : public Object {
 public:
  // `path`: the absolute path of an existing directory of that layout, as
  // it was asked for (".." and all); the bundle's URL is made from it (or is
  // `given`, the URL asked for, when that is already the same). Reads the
  // info file.
  Bundle(std::string path, Layout layout, CFURLRef given);
  // Leaves the registry of live bundles.
  ~Bundle() override;

  const std::string &path() const { return path_; }
  Layout layout() const { return layout_; }
  CFURLRef url() const { return url_.get(); }
  // The order bundles were made in: a later bundle has a larger number.
  uint64_t serial() const { return serial_; }
  // The identifier the info file gave when the bundle was made (UTF-8; empty
  // without one): the registry files the bundle under it.
  const std::string &identifier() const { return identifier_; }
  // Whether the info file gave an identifier (an empty one too): the
  // framework files the bundle by it whatever its text.
  bool hasIdentifier() const { return hasIdentifier_; }
  // The place's path; empty when the layout has none.
  std::string PathOf(Place place) const;

  CFDictionaryRef info() const { return info_.get(); }
  // Whether the info file read had any key.
  bool hasInfo() const { return hasInfo_; }
  // Test seam: a null value removes the key.
  void SetInfoValue(CFStringRef key, CFTypeRef value);
  // A string value of the info dictionary, +0; null when absent or not a string.
  CFStringRef InfoString(CFStringRef key) const;
  std::string DevelopmentRegion() const;

  // The bundle's localizations: the names of CFBundleLocalizations, then its
  // .lproj folders, then the development region where Base calls for it
  // (made in localization.cpp).
  const std::vector<std::string> &localizations() const;
  // The languages resources are looked for in, in order. Made on first use
  // from the user's languages as they were when the bundle was made.
  const std::vector<std::string> &searchLanguages() const;

  // A folder below the resources directory ("" is that directory; the path
  // as given, "./x" and "x" being two), read once and kept for the bundle's
  // life.
  std::shared_ptr<const FolderIndex> Folder(const std::string &relative) const;

  // The resource lookup's plan of folders for no subdirectory (it depends on
  // nothing that changes), made by `make` on first use and kept.
  template <typename Make>
  std::shared_ptr<const void> UsualPlan(Make &&make) const {
    usualPlanOnce_.Run([&] { usualPlan_ = make(); });
    return usualPlan_;
  }

  // InfoPlist.strings found as a resource, read once; null when absent or
  // broken (+0). This and Table are read in bundle_strings.cpp.
  CFDictionaryRef LocalInfo();
  // The table `<name>.strings` found as a resource (with `<name>.stringsdict`
  // over it), read once and kept; null when there is none.
  const plist::StringsTable *Table(const std::string &name);

  // The executable's path once it has been found; later calls of the URL
  // query give its absolute form.
  std::optional<std::string> FoundExecutable() const;
  void RememberExecutable(const std::string &path);

 private:
  const std::string path_;
  const Layout layout_;
  const uint64_t serial_;
  Owned<CFURLRef> url_;
  Owned<CFMutableDictionaryRef> info_;
  std::string identifier_;
  bool hasIdentifier_ = false;
  bool hasInfo_ = false;
  std::vector<std::string> userLanguages_;

  mutable Once localizationsOnce_;
  mutable std::vector<std::string> localizations_;
  mutable Once searchOnce_;
  mutable std::vector<std::string> searchLanguages_;

  mutable Once usualPlanOnce_;
  mutable std::shared_ptr<const void> usualPlan_;

  mutable std::mutex foldersLock_;
  mutable std::unordered_map<std::string, std::shared_ptr<const FolderIndex>> folders_;

  Once localInfoOnce_;
  Owned<CFDictionaryRef> localInfo_;
  // Read on every localized string, from any number of threads: no lock.
  InsertOnlyMap<std::unique_ptr<const plist::StringsTable>> tables_;

  mutable std::mutex executableLock_;
  std::optional<std::string> executable_;
};

// The bundle behind a reference, or null when it is null or not a bundle.
Bundle *AsBundle(CFTypeRef ref);

// The info dictionary of the bundle at `root`: the info file of its layout
// (Info-macos.plist before Info.plist), its macOS keys applied, with
// CFBundleInfoPlistURL and CFBundleNumericVersion; an empty dictionary for an
// absent or broken file. `hasInfo` says whether the file gave any key.
CFMutableDictionaryRef ReadInfoDictionary(const std::string &root, Layout layout, bool *hasInfo);

}  // namespace cfstandin::bundle

#endif
