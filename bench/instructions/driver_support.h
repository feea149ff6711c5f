// What the instruction drivers' cases share: text as CFString, the bench
// host's services, info files written for a case, and the groups each file
// of cases offers the driver.
#ifndef KQZ_BENCH_INSTRUCTIONS_DRIVER_SUPPORT_H
#define KQZ_BENCH_INSTRUCTIONS_DRIVER_SUPPORT_H

#include <string>

#include "bench/bundle_tree.h"
#include "frame/state.h"
#include "platform/cf.h"

namespace instr {

inline CFStringRef Text(const std::string &text) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(text.data()),
                                 static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

template <typename Proc>
Proc Service(const char *name) {
  return reinterpret_cast<Proc>(gResolver(name));
}

// An XML info file of `keys` string values: the identifier, then "KeyN".
inline std::string PlistOfKeys(int keys) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>CFBundleIdentifier</key>\n\t<string>com.kqz.bench.keys" +
      std::to_string(keys) + "</string>\n";
  for (int i = 1; i < keys; ++i)
    text += "\t<key>Key" + std::to_string(i) + "</key>\n\t<string>Value number " + std::to_string(i) +
            "</string>\n";
  return text + "</dict>\n</plist>\n";
}

// A bundle's Info.plist of an identifier and a development region.
inline void WriteInfoPlist(const std::string &bundlePath, const std::string &identifier,
                           const std::string &region) {
  benchtree::WriteFile(bundlePath + "/Contents/Info.plist",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                       "<key>CFBundleIdentifier</key><string>" +
                           identifier + "</string>\n<key>CFBundleDevelopmentRegion</key><string>" + region +
                           "</string>\n</dict>\n</plist>\n");
}

// A strings table of `entries` lines "key.N" = "Value of entry N".
inline std::string StringsTable(int entries) {
  std::string table;
  for (int i = 0; i < entries; ++i)
    table += "\"key." + std::to_string(i) + "\" = \"Value of entry " + std::to_string(i) + "\";\n";
  return table;
}

// Groups of floor_cases.cpp: each subject against the least the same work
// can cost.
void DispatchOverBenchHost();
void FirstLookupLocalized();
void EndToEnd();
void BinaryNewBundle();
// A bundle nobody else holds, made from `url`, finds `name`.`type`: the
// first lookup of a new bundle, as the growth rows count it.
inline bool NewBundleFinds(CFURLRef url, CFStringRef name, CFStringRef type) {
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  if (bundle == nullptr) return false;
  CFURLRef found = CFBundleCopyResourceURL(bundle, name, type, nullptr);
  const bool ok = found != nullptr && CFGetRetainCount(bundle) == 1;
  if (found != nullptr) CFRelease(found);
  CFRelease(bundle);
  return ok;
}

// Groups of scale_cases.cpp: the stand-in as the numbers grow.
void LookupByIdentifier();
void LargeFolderFirstLookup();
void InfoFileGrowth();

}  // namespace instr

#endif
