// Cases of the stand-in as its numbers grow: lookup by identifier among many
// live bundles, the first lookup in a folder of many files, info files of
// many keys.
#include <dirent.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bundle_tree.h"
#include "bench/instructions/driver_support.h"
#include "bench/instructions/measure.h"

namespace instr {

// CFBundleGetBundleWithIdentifier with 10 to 10,000 bundles alive: the cost
// per call must not grow with them.
void LookupByIdentifier() {
  for (int count : {10, 100, 1000, 10000}) {
    CFURLRef url = benchtree::CopyDirectoryURL(benchtree::BundleFolder(count));
    CFArrayRef held = CFBundleCreateBundlesFromDirectory(nullptr, url, nullptr);
    if (held == nullptr || CFArrayGetCount(held) != count) {
      Fail("identifier", "the folder's bundles were not made");
      return;
    }
    const std::string id = "com.kqz.bench.tree" + std::to_string(count) + ".b" + std::to_string(count / 2);
    CFStringRef identifier = Text(id);
    Measure("identifier.subject/" + std::to_string(count), 1000, 1, [&] {
      CFBundleRef found = CFBundleGetBundleWithIdentifier(identifier);
      return found != nullptr && CFEqual(CFBundleGetIdentifier(found), identifier);
    });
    CFRelease(identifier);
    CFRelease(held);
    CFRelease(url);
  }
  // The last answer is held by this thread until it asks again.
  CFBundleGetBundleWithIdentifier(CFSTR("com.kqz.bench.none"));
}

// A new bundle's first resource lookup in its folder of `count` files,
// against a bare listing of the same folder into a hash set: the folder is
// listed whole, as the framework does, and once.
void LargeFolderFirstLookup() {
  for (int count : {1000, 100000}) {
    const std::string &path = benchtree::ResourceBundle(count);
    CFURLRef url = benchtree::CopyDirectoryURL(path);
    CFStringRef name = Text("f000500");
    CFStringRef type = Text("png");
    const std::string suffix = "/" + std::to_string(count);
    const long iterations = count > 1000 ? 2 : 20;
    Measure("large_folder.subject" + suffix, iterations, count,
            [&] { return NewBundleFinds(url, name, type); });
    Measure("large_folder.baseline" + suffix, iterations, count, [&] {
      DIR *folder = ::opendir(path.c_str());
      if (folder == nullptr) return false;
      std::unordered_set<std::string> names;
      while (const dirent *entry = ::readdir(folder)) names.insert(entry->d_name);
      ::closedir(folder);
      return names.count("f000500.png") == 1;
    });
    CFRelease(name);
    CFRelease(type);
    CFRelease(url);
  }
}

// A new bundle of an XML info file of 10 to 100,000 keys, its dictionary
// read: how the cost grows with the keys.
void InfoFileGrowth() {
  for (int keys : {10, 1000, 100000}) {
    const std::string path = benchtree::RootPath() + "/Growth" + std::to_string(keys) + ".bundle";
    benchtree::WriteFile(path + "/Contents/Info.plist", PlistOfKeys(keys));
    CFURLRef url = benchtree::CopyDirectoryURL(path);
    const long iterations = keys >= 100000 ? 1 : keys >= 1000 ? 10 : 100;
    Measure("info_growth.subject/" + std::to_string(keys), iterations, keys, [&] {
      CFBundleRef bundle = CFBundleCreate(nullptr, url);
      if (bundle == nullptr) return false;
      CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
      const bool ok = info != nullptr && CFDictionaryGetCount(info) >= keys && CFGetRetainCount(bundle) == 1;
      CFRelease(bundle);
      return ok;
    });
    CFRelease(url);
  }
}

}  // namespace instr
