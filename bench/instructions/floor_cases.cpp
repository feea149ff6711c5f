// Cases measured against the least the same work can cost over the bench
// host: dispatch of a query, the first localized string of a new bundle, a
// whole typical script, and a new bundle of a binary info file.
#include <plist/plist.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "bench/bundle_tree.h"
#include "bench/instructions/driver_support.h"
#include "bench/instructions/measure.h"
#include "bench/libplist_read.h"
#include "bench/wrap_by_hand.h"
#include "bundle/bundle_methods.h"

namespace instr {
namespace {

// CFBundleRef points to a non-const type, unlike CFStringRef or CFURLRef, so the const of RefOf's
// result has to be cast away. No retain is added here: the result is for use only while the
// wrapper is still locked.
CFBundleRef BundleIn(REALobject self) {
  return static_cast<CFBundleRef>(const_cast<void *>(benchhost::RefOf(self)));
}

// Runs `op`, which makes a wrapper, and gives the wrapper back.
template <typename Op>
bool Unlocked(Op &&op) {
  // The wrapper is dropped inside the counted call, so each run pays for making and releasing one.
  // A null result gives false, which marks the run as failed.
  REALobject result = op();
  if (result == nullptr) return false;
  benchhost::Unlock(result);
  return true;
}

}  // namespace

// One bundle and one wrapper are made up front and shared by the four measurements, so their
// creation stays out of the counts. Each baseline starts from the wrapper, as the plug-in method
// must: take the reference out, make the one CoreFoundation call, wrap the result.
void DispatchOverBenchHost() {
  benchhost::Install(2020.0);
  CFURLRef url = benchtree::CopyDirectoryURL(benchtree::SingleBundlePath());
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  REALobject self = benchhost::NewWrapper(bundle);
  const auto newInstance = Service<PluginNewInstanceProc>("PluginNewInstance");
  Measure("dispatch_bench.subject/Identifier", 2000, 1,
          [&] { return Unlocked([&] { return bundleID(self); }); });
  Measure("dispatch_bench.baseline/Identifier", 2000, 1, [&] {
    return Unlocked([&]() -> REALobject {
      CFBundleRef of = BundleIn(self);
      if (of == nullptr) return nullptr;
      CFStringRef identifier = CFBundleGetIdentifier(of);
      if (identifier == nullptr) return nullptr;
      // CFBundleGetIdentifier returns a reference the caller does not own, so it goes through
      // Wrap. The URL below comes from a Copy function and goes through Adopt, which takes that
      // reference over; that is why no CFRelease follows it.
      return byhand::Wrap(newInstance, "CFStringKQZ", CFStringGetTypeID(), identifier);
    });
  });
  Measure("dispatch_bench.subject/URL", 2000, 1, [&] { return Unlocked([&] { return bundleURL(self); }); });
  Measure("dispatch_bench.baseline/URL", 2000, 1, [&] {
    return Unlocked([&]() -> REALobject {
      CFBundleRef of = BundleIn(self);
      if (of == nullptr) return nullptr;
      CFURLRef copied = CFBundleCopyBundleURL(of);
      if (copied == nullptr) return nullptr;
      return byhand::Adopt(newInstance, "CFURLKQZ", CFURLGetTypeID(), copied);
    });
  });
  // NewWrapper leaves the caller's own reference in place, so the wrapper's unlock and the release
  // of the created bundle are both needed.
  benchhost::Unlock(self);
  CFRelease(bundle);
  CFRelease(url);
}

// The first LocalizedString of a bundle nobody holds: the table is read in
// the counted call, on both sides.
void FirstLookupLocalized() {
  benchhost::Install(2020.0);
  const std::string bundlePath = benchtree::RootPath() + "/FirstLocalized.bundle";
  WriteInfoPlist(bundlePath, "com.kqz.bench.first-localized", "en");
  // The file name has to match the table name "T100" asked for below, and the entry count has to
  // cover key.50.
  benchtree::WriteFile(bundlePath + "/Contents/Resources/en.lproj/T100.strings", StringsTable(100));
  CFURLRef url = benchtree::CopyDirectoryURL(bundlePath);
  REALobject urlObject = benchhost::NewWrapper(url);
  CFStringRef key = Text("key.50");
  // CoreFoundation gives this value back when the key is not found. It differs from the expected
  // text, so a lookup that misses the table fails the check instead of being counted as a hit.
  CFStringRef value = Text("fallback");
  CFStringRef tableName = Text("T100");
  CFStringRef expected = Text("Value of entry 50");
  REALobject keyObject = benchhost::NewWrapper(key);
  REALobject valueObject = benchhost::NewWrapper(value);
  REALobject tableObject = benchhost::NewWrapper(tableName);
  const auto newInstance = Service<PluginNewInstanceProc>("PluginNewInstance");
  Measure("localized_first.subject/100", 100, 1, [&] {
    REALobject bundle = CreateBundle(urlObject);
    if (bundle == nullptr) return false;
    // CoreFoundation hands out a live bundle again for the same URL. A count of 1 means this
    // wrapper holds the only reference, so the bundle was made in this run and its table has not
    // been read yet. Take the count before anything else can retain the bundle.
    const bool fresh = CFGetRetainCount(benchhost::RefOf(bundle)) == 1;
    REALobject result = getCFBundleCopyLocalizedString4(bundle, keyObject, valueObject, tableObject);
    const bool ok = fresh && result != nullptr && CFEqual(benchhost::RefOf(result), expected);
    benchhost::Unlock(result);
    // This drops the last reference, so the next run starts from a new bundle. A reference kept
    // past this point would make the next run's fresh test fail.
    benchhost::Unlock(bundle);
    return ok;
  });
  Measure("localized_first.baseline/100", 100, 1, [&] {
    CFBundleRef created = CFBundleCreate(nullptr, url);
    if (created == nullptr) return false;
    // Adopt takes over the reference from CFBundleCreate instead of adding one, so the count
    // tested below is still 1 for a new bundle.
    REALobject bundle = byhand::Adopt(newInstance, "CFBundleKQZ", CFBundleGetTypeID(), created);
    if (bundle == nullptr) return false;
    const bool fresh = CFGetRetainCount(benchhost::RefOf(bundle)) == 1;
    CFStringRef found = CFBundleCopyLocalizedString(BundleIn(bundle), key, value, tableName);
    REALobject result =
        found != nullptr ? byhand::Adopt(newInstance, "CFStringKQZ", CFStringGetTypeID(), found) : nullptr;
    const bool ok = fresh && result != nullptr && CFEqual(benchhost::RefOf(result), expected);
    benchhost::Unlock(result);
    benchhost::Unlock(bundle);
    return ok;
  });
  for (REALobject o : {urlObject, keyObject, valueObject, tableObject}) benchhost::Unlock(o);
  for (CFStringRef s : {key, value, tableName, expected}) CFRelease(s);
  CFRelease(url);
}

namespace {

// The typical script's inputs, held as the host holds them: each as a
// CFString and as the wrapper host code passes.
struct ScriptInputs {
  static constexpr int kInfoKeys = 5;
  static constexpr int kLocalized = 3;
  static constexpr int kResources = 2;
  // The two vectors run in parallel: strings[i] is the text wrapped by objects[i]. The direct
  // calls read the first and the plug-in calls the second, both with the same index, so add
  // entries only through Add.
  std::vector<CFStringRef> strings;
  std::vector<REALobject> objects;

  CFStringRef Add(const std::string &text) {
    strings.push_back(Text(text));
    objects.push_back(benchhost::NewWrapper(strings.back()));
    return strings.back();
  }
  REALobject ObjectOf(size_t i) const { return objects[i]; }
  // Each entry holds two references, the wrapper's and the one from Text, and both are given up
  // here.
  ~ScriptInputs() {
    for (REALobject o : objects) benchhost::Unlock(o);
    for (CFStringRef s : strings) CFRelease(s);
  }
};

// The array length comes from kInfoKeys, which also sets the index ranges in EndToEnd. Change the
// two together: a list that is too short still compiles and leaves null pointers for Add.
constexpr const char *kScriptKeys[ScriptInputs::kInfoKeys] = {"CFBundleName", "CFBundleExecutable",
                                                              "CFBundleShortVersionString",
                                                              "CFBundlePackageType", "NSPrincipalClass"};
constexpr const char *kScriptStrings[ScriptInputs::kLocalized] = {"key.10", "key.50", "key.90"};
// Pairs of name and type. EndToEnd puts Icon.png directly in Resources and Help.txt in en.lproj,
// so the script looks up one plain and one localized resource.
constexpr const char *kScriptResources[ScriptInputs::kResources][2] = {{"Icon", "png"}, {"Help", "txt"}};

}  // namespace

// A whole typical script: make a bundle from a path; its identifier,
// version, 5 info keys, 3 localized strings, 2 resource URLs; release. The
// plug-in against the same work written as direct CoreFoundation calls with
// each result wrapped by hand, for a new bundle and for one kept alive.
void EndToEnd() {
  benchhost::Install(2020.0);
  const std::string bundlePath = benchtree::RootPath() + "/Script.app";
  benchtree::WriteFile(bundlePath + "/Contents/Info.plist", benchtree::InfoPlist("com.kqz.bench.script"));
  benchtree::WriteFile(bundlePath + "/Contents/Resources/Icon.png", "png");
  benchtree::WriteFile(bundlePath + "/Contents/Resources/en.lproj/Help.txt", "help");
  // Localizable is the table CoreFoundation reads when no table name is given, as in the direct
  // call below.
  benchtree::WriteFile(bundlePath + "/Contents/Resources/en.lproj/Localizable.strings", StringsTable(100));
  ScriptInputs in;
  const CFStringRef path = Text(bundlePath);
  // The order of these loops fixes the indices: info keys at 0 to 4, string keys at 5 to 7, then
  // name and type in turn at 8 to 11. This gives firstString = 5 and firstResource = 5 + 3 = 8.
  for (const char *key : kScriptKeys) in.Add(key);
  for (const char *key : kScriptStrings) in.Add(key);
  for (const auto &resource : kScriptResources) {
    in.Add(resource[0]);
    in.Add(resource[1]);
  }
  const auto newInstance = Service<PluginNewInstanceProc>("PluginNewInstance");
  const size_t firstString = ScriptInputs::kInfoKeys;
  const size_t firstResource = firstString + ScriptInputs::kLocalized;

  // Runs the script once through the plug-in. Results are gathered with &=, which does not
  // short-circuit, so a failed step does not skip the later ones; only a null bundle ends the run
  // early.
  auto plugin = [&](bool mustBeNew) {
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    REALobject urlObject = benchhost::NewWrapper(url);
    // The wrapper keeps the URL alive from here until it is unlocked.
    CFRelease(url);
    REALobject bundle = CreateBundle(urlObject);
    benchhost::Unlock(urlObject);
    if (bundle == nullptr) return false;
    // For a new bundle the count is 1, and true == true passes. With `alive` held below, the count
    // is above 1, and false == false passes. A bundle in the wrong state fails either way.
    bool ok = (CFGetRetainCount(benchhost::RefOf(bundle)) == 1) == mustBeNew;
    ok &= Unlocked([&] { return bundleID(bundle); });
    ok &= bundleVersion(bundle) != 0;
    for (size_t i = 0; i < ScriptInputs::kInfoKeys; ++i)
      ok &= Unlocked([&] { return GetValueForInfoDictionaryKey(bundle, in.ObjectOf(i)); });
    for (size_t i = firstString; i < firstResource; ++i)
      ok &= Unlocked([&] { return getCFBundleCopyLocalizedString2(bundle, in.ObjectOf(i)); });
    // Steps by two because name and type are neighbours: i = 8 gives Icon and png, i = 10 gives
    // Help and txt.
    for (size_t i = firstResource; i < in.objects.size(); i += 2)
      ok &= Unlocked(
          [&] { return getCFBundleCopyResourceURL(bundle, in.ObjectOf(i), in.ObjectOf(i + 1), nullptr); });
    benchhost::Unlock(bundle);
    return ok;
  };
  // The same steps in the same order as `plugin`, so a step added to one must be added to the
  // other or the two counts no longer compare.
  auto direct = [&](bool mustBeNew) {
    // For values from Get functions, which the caller does not own; `adopt` is for results of
    // Create and Copy functions.
    auto wrapString = [&](CFTypeRef s) {
      return s != nullptr ? byhand::Wrap(newInstance, "CFStringKQZ", CFStringGetTypeID(), s) : nullptr;
    };
    auto adopt = [&](const char *className, CFTypeID typeID, CFTypeRef copied) {
      return copied != nullptr ? byhand::Adopt(newInstance, className, typeID, copied) : nullptr;
    };
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    // CFBundleCreate takes the plain URL, so this wrapper is not needed for the result. It is made
    // and dropped because the script on the plug-in side pays for one too.
    REALobject urlObject = benchhost::NewWrapper(url);
    CFBundleRef created = CFBundleCreate(nullptr, url);
    CFRelease(url);
    benchhost::Unlock(urlObject);
    REALobject bundle = adopt("CFBundleKQZ", CFBundleGetTypeID(), created);
    if (bundle == nullptr) return false;
    // Borrowed from the wrapper, so `bundle` must stay locked until the last use of b.
    CFBundleRef b = BundleIn(bundle);
    bool ok = (CFGetRetainCount(b) == 1) == mustBeNew;
    ok &= Unlocked([&] { return wrapString(CFBundleGetIdentifier(b)); });
    ok &= CFBundleGetVersionNumber(b) != 0;
    for (size_t i = 0; i < ScriptInputs::kInfoKeys; ++i)
      ok &= Unlocked([&] { return wrapString(CFBundleGetValueForInfoDictionaryKey(b, in.strings[i])); });
    for (size_t i = firstString; i < firstResource; ++i)
      ok &= Unlocked([&] {
        return adopt("CFStringKQZ", CFStringGetTypeID(),
                     CFBundleCopyLocalizedString(b, in.strings[i], nullptr, nullptr));
      });
    for (size_t i = firstResource; i < in.strings.size(); i += 2)
      ok &= Unlocked([&] {
        return adopt("CFURLKQZ", CFURLGetTypeID(),
                     CFBundleCopyResourceURL(b, in.strings[i], in.strings[i + 1], nullptr));
      });
    benchhost::Unlock(bundle);
    return ok;
  };
  // Both "new" measurements must run before `alive` is created: while it holds the bundle, the
  // count could not be 1 and every run would fail.
  Measure("end_to_end.subject/new", 100, 1, [&] { return plugin(true); });
  Measure("end_to_end.baseline/new", 100, 1, [&] { return direct(true); });
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFBundleRef alive = CFBundleCreate(nullptr, url);
  Measure("end_to_end.subject/warm", 1000, 1, [&] { return plugin(false); });
  Measure("end_to_end.baseline/warm", 1000, 1, [&] { return direct(false); });
  CFRelease(alive);
  CFRelease(url);
  CFRelease(path);
}

// A new bundle of a binary info file, its dictionary read, against
// libplist's parse of the same file.
void BinaryNewBundle() {
  benchhost::Install(2020.0);
  for (int keys : {20, 2000}) {
    const std::string path = benchtree::RootPath() + "/Binary" + std::to_string(keys) + ".bundle";
    const std::string infoPath = path + "/Contents/Info.plist";
    const std::string xml = PlistOfKeys(keys);
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // The length is passed explicitly because a binary property list contains zero bytes, at which
    // a plain C string would end.
    benchtree::WriteFile(infoPath, std::string(bytes, length));
    std::free(bytes);
    plist_free(root);
    CFURLRef url = benchtree::CopyDirectoryURL(path);
    REALobject urlObject = benchhost::NewWrapper(url);
    const std::string suffix = "/" + std::to_string(keys);
    // The 2000-key file gets 5 runs and the 20-key file 100.
    const long iterations = keys > 100 ? 5 : 100;
    Measure("new_binary.subject" + suffix, iterations, 1, [&] {
      REALobject bundle = CreateBundle(urlObject);
      if (bundle == nullptr) return false;
      const bool fresh = CFGetRetainCount(benchhost::RefOf(bundle)) == 1;
      REALobject info = GetInfoDictionary(bundle);
      // A lower bound, at least `keys` entries, since the bundle's dictionary can hold more than
      // the file does. The baseline parses the file alone and can ask for exactly `keys`.
      const bool ok = info != nullptr && fresh &&
                      CFDictionaryGetCount(static_cast<CFDictionaryRef>(benchhost::RefOf(info))) > keys - 1;
      benchhost::Unlock(info);
      benchhost::Unlock(bundle);
      return ok;
    });
    Measure("new_binary.baseline" + suffix, iterations, 1,
            [&] { return benchplist::ReadAndParse(infoPath) == keys; });
    benchhost::Unlock(urlObject);
    CFRelease(url);
  }
}

}  // namespace instr
