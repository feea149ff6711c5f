// The stand-in's bundle object: a directory on disk with its layout, its
// information dictionary, its localization order and the tables read so far.
#ifndef CFSTANDIN_BUNDLE_OBJECT_H
#define CFSTANDIN_BUNDLE_OBJECT_H

#include <CoreFoundation/CoreFoundation.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bundle_layout.h"
#include "runtime.h"

namespace cfstandin::bundle {

CFTypeID BundleTypeID();

class Bundle final : public Object {
 public:
  // `path`: a standardized path of an existing directory. Reads the info file.
  explicit Bundle(std::string path);
  // Leaves the registry of live bundles.
  ~Bundle() override;

  const std::string &path() const { return path_; }
  Layout layout() const { return layout_; }
  CFURLRef url() const { return url_.get(); }
  std::string PathOf(Place place) const;

  CFDictionaryRef info() const { return info_.get(); }
  // Test seam: a null value removes the key.
  void SetInfoValue(CFStringRef key, CFTypeRef value);
  // A string value of the info dictionary, +0; null when absent or not a string.
  CFStringRef InfoString(CFStringRef key) const;

  // The bundle's .lproj folder names (without ".lproj") in preference order.
  // The preference is fixed when the bundle is made; the Resources folder is
  // listed on first use, as only localized look-ups need it.
  const std::vector<std::string> &localizations() const;
  // InfoPlist.strings of the first of them, read once; null when absent (+0).
  CFDictionaryRef LocalInfo();
  // The table `<name>.strings` found as a resource, read once and kept; null
  // when there is none (+0).
  CFDictionaryRef Table(const std::string &name);

 private:
  const std::string path_;
  const Layout layout_;
  Owned<CFURLRef> url_;
  Owned<CFMutableDictionaryRef> info_;
  std::vector<std::string> preferredLocalizations_;
  mutable std::once_flag localizationsOnce_;
  mutable std::vector<std::string> localizations_;

  std::mutex tablesLock_;
  bool localInfoRead_ = false;
  Owned<CFDictionaryRef> localInfo_;
  std::map<std::string, Owned<CFDictionaryRef>> tables_;
};

// The bundle behind a reference, or null when it is null or not a bundle.
Bundle *AsBundle(CFTypeRef ref);

}  // namespace cfstandin::bundle

#endif
