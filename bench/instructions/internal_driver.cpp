// Instruction-count driver for the plug-in's internals, each hot path beside
// its baseline: the byte path, the ASCII test, UTF-32 text, localized
// strings, the all-bundles list, new and alive bundles, resource lookup,
// arrays of an info file, thousands of languages and localizations, the
// property-list readers' growth with the input.
// Run under callgrind by scripts/bench-instructions.sh; see measure.h.
#include <CFStandIn/Testing.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench/bench_host.h"
#include "bench/bundle_tree.h"
#include "bench/instructions/driver_support.h"
#include "bench/instructions/measure.h"
#include "bench/plain_scan.h"
#include "bench/wrap_by_hand.h"
#include "bridge/build_string.h"
#include "bridge/string_to_cf.h"
#include "bundle/bundle_methods.h"
#include "frame/state.h"
#include "platform/host_encodings.h"

namespace {

using instr::Measure;
using instr::NewBundleFinds;
using instr::PlistOfKeys;
using instr::Service;
using instr::Text;
using instr::WriteInfoPlist;

constexpr double kHostBefore2013 = 2012.5;
// Localizations of the resource-lookup bundle, all preferred, the hit in the last.
constexpr int kLocalizations = 24;

// Path-like Mac Roman text with a non-ASCII byte now and then.
std::string MacRomanText(size_t size) {
  static const char kPattern[] = "/Users/kqz/Library/Caches/B\x8Andel/Contents/Resources/";
  std::string text;
  while (text.size() < size) text += kPattern;
  text.resize(size);
  return text;
}

void HostStringToCF() {
  benchhost::Install(2020.0);
  const auto encodingOf = Service<REALGetStringEncodingProc>("REALGetStringEncoding");
  const auto lock = Service<REALStringLockProc>("REALLockString");
  const auto unlock = Service<REALStringLockProc>("REALUnlockString");
  const auto cString = Service<StringGetCStringProc>("StringGetCString");
  const auto lenB = reinterpret_cast<LenBProc>(
      Service<REALLoadGlobalMethodProc>("REALLoadGlobalMethod")(nullptr, "LenB( s as string ) as integer"));
  for (size_t size : {32, 256, 4096}) {
    const std::string text = MacRomanText(size);
    benchhost::String s{text.data(), static_cast<int64_t>(text.size()), kUnknownEncoding};
    REALstring handle = benchhost::AsHandle(s);
    const std::string suffix = "/" + std::to_string(size);
    Measure("string_to_cf.subject" + suffix, 2000, 1, [&] {
      CFStringRef cf = RBString2CFString(handle);
      if (cf == nullptr) return false;
      CFRelease(cf);
      return s.locks == 1;
    });
    // The same five host calls and the one CoreFoundation call, by hand.
    Measure("string_to_cf.baseline" + suffix, 2000, 1, [&] {
      if (encodingOf(handle) != kUnknownEncoding) return false;
      lock(handle);
      const auto *bytes = reinterpret_cast<const UInt8 *>(cString(handle));
      const auto count = static_cast<CFIndex>(lenB(handle));
      CFStringRef cf = CFStringCreateWithBytes(nullptr, bytes, count, kMacRomanEncoding, true);
      unlock(handle);
      if (cf == nullptr) return false;
      CFRelease(cf);
      return true;
    });
  }
}

void AsciiTest() {
  benchhost::Install(2020.0);
  for (size_t size : {4u << 10, 64u << 10, 1u << 20}) {
    std::vector<char> buffer(size);
    for (size_t i = 0; i < size; ++i) buffer[i] = static_cast<char>(' ' + i % 95);
    const std::string suffix = "/" + std::to_string(size);
    const long iterations = size > (64u << 10) ? 4 : 40;
    Measure("ascii.subject" + suffix, iterations, static_cast<double>(size), [&] {
      REALBuildUnicodeString(buffer.data(), static_cast<int64_t>(size), kMacRomanEncoding);
      const benchhost::BuildLog &log = benchhost::Builds();
      return log.lastEncoding == kASCIIEncoding && log.lastLength == static_cast<int32_t>(size);
    });
    Measure("ascii.baseline" + suffix, iterations, static_cast<double>(size),
            [&] { return std::memchr(buffer.data(), 0x80, size) == nullptr; });
  }
}

// glibc copies and fills from about 2 KiB on with rep movsb/stosb, which
// valgrind counts once per byte where its vector loops count once per 32:
// the floor (a copy) and the subject (whose heap buffer calloc fills) would
// each be counted one way or the other by size. The group is counted with the
// vector loops at every size; scripts/bench-instructions.sh runs it so, in a
// process of its own (on every processor, so that no run counts it twice).
constexpr char kVectorCopies[] =
    "glibc.cpu.x86_rep_movsb_threshold=0x1000000:glibc.cpu.x86_rep_stosb_threshold=0x1000000";

bool CopiesInVectorLoops() {
  const char *tunables = std::getenv("GLIBC_TUNABLES");
  return tunables != nullptr && std::strstr(tunables, kVectorCopies) != nullptr;
}

void Utf32() {
  if (RUNNING_ON_VALGRIND && !CopiesInVectorLoops()) {
    std::fprintf(stderr, "utf32: not counted; run it with GLIBC_TUNABLES=%s\n", kVectorCopies);
    return;
  }
  benchhost::Install(kHostBefore2013);
  static const UChar32 kPattern[] = {0x41, 0x4E2D, 0x1F600, 0xE9, 0x10437, 0x3042, 0x62, 0x1F680};
  for (size_t bytes : {796u, 4096u, 65536u}) {
    std::vector<UChar32> points(bytes / 4);
    for (size_t i = 0; i < points.size(); ++i) points[i] = kPattern[i % 8];
    // Three of eight points are astral: two units each.
    const auto units = static_cast<int32_t>(points.size() + 3 * points.size() / 8);
    const std::string suffix = "/" + std::to_string(bytes);
    const long iterations = bytes > 4096 ? 10 : 100;
    Measure("utf32.subject" + suffix, iterations, static_cast<double>(bytes), [&] {
      REALBuildUnicodeString(points.data(), static_cast<int64_t>(bytes), kUTF32Encoding);
      return benchhost::Builds().lastLength == 2 * units;
    });
    std::vector<UChar> out(2 * points.size() + 1);
    // The floor: the same output copied into place.
    std::vector<UChar> made(static_cast<size_t>(units));
    Measure("utf32.copy" + suffix, iterations, static_cast<double>(bytes), [&] {
      std::memcpy(out.data(), made.data(), made.size() * sizeof(UChar));
      return out[0] == made[0];
    });
  }
}

void LocalizedStrings() {
  benchhost::Install(2020.0);
  const std::string bundlePath = benchtree::RootPath() + "/Localized.bundle";
  WriteInfoPlist(bundlePath, "com.kqz.bench.localized", "en");
  for (int entries : {100, 10000}) {
    benchtree::WriteFile(bundlePath + "/Contents/Resources/en.lproj/T" + std::to_string(entries) + ".strings",
                         instr::StringsTable(entries));
  }
  CFURLRef url = benchtree::CopyDirectoryURL(bundlePath);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  REALobject self = benchhost::NewWrapper(bundle);
  const auto newInstance = Service<PluginNewInstanceProc>("PluginNewInstance");
  for (int entries : {100, 10000}) {
    const std::string middle = std::to_string(entries / 2);
    CFStringRef key = Text("key." + middle);
    CFStringRef value = Text("fallback");
    CFStringRef tableName = Text("T" + std::to_string(entries));
    CFStringRef expected = Text("Value of entry " + middle);
    REALobject keyObject = benchhost::NewWrapper(key);
    REALobject valueObject = benchhost::NewWrapper(value);
    REALobject tableObject = benchhost::NewWrapper(tableName);
    const std::string suffix = "/" + std::to_string(entries);
    Measure("localized.subject" + suffix, 1000, 1, [&] {
      REALobject result = getCFBundleCopyLocalizedString4(self, keyObject, valueObject, tableObject);
      const bool ok = result != nullptr && CFEqual(benchhost::RefOf(result), expected);
      benchhost::Unlock(result);
      return ok;
    });
    Measure("localized.baseline" + suffix, 1000, 1, [&] {
      CFStringRef found = CFBundleCopyLocalizedString(bundle, key, value, tableName);
      if (found == nullptr) return false;
      REALobject result = byhand::Adopt(newInstance, "CFStringKQZ", CFStringGetTypeID(), found);
      const bool ok = result != nullptr && CFEqual(benchhost::RefOf(result), expected);
      benchhost::Unlock(result);
      return ok;
    });
    for (REALobject o : {keyObject, valueObject, tableObject}) benchhost::Unlock(o);
    for (CFStringRef s : {key, value, tableName, expected}) CFRelease(s);
  }
  benchhost::Unlock(self);
  CFRelease(bundle);
  CFRelease(url);
}

// An object of its own line with an atomic count, as a live bundle is.
struct Counted {
  alignas(64) std::atomic<long> count{1};
};

// The least an all-bundles list can cost per bundle: an atomic retain of
// each into a new array, and the release of the previous array's.
void AllBundlesFloor(int count, long iterations) {
  std::vector<std::unique_ptr<Counted>> objects;
  for (int i = 0; i < count; ++i) objects.push_back(std::make_unique<Counted>());
  std::unique_ptr<std::vector<Counted *>> previous;
  auto list = [&] {
    auto fresh = std::make_unique<std::vector<Counted *>>();
    fresh->reserve(objects.size());
    for (const auto &object : objects) {
      object->count.fetch_add(1, std::memory_order_relaxed);
      fresh->push_back(object.get());
    }
    if (previous)
      for (Counted *object : *previous) object->count.fetch_sub(1, std::memory_order_acq_rel);
    previous = std::move(fresh);
    return previous->size() == objects.size();
  };
  Measure("all_bundles.floor/" + std::to_string(count), iterations, static_cast<double>(count), list);
}

// Per bundle: GetAllBundlesKQZ against a bare retain and release of each
// bundle alive. Only the folder's bundles are alive while it is measured.
void AllBundles() {
  benchhost::Install(2020.0);
  for (int count : {100, 1000, 10000}) {
    CFURLRef url = benchtree::CopyDirectoryURL(benchtree::BundleFolder(count));
    CFArrayRef held = CFBundleCreateBundlesFromDirectory(nullptr, url, nullptr);
    if (held == nullptr || CFArrayGetCount(held) != count) {
      instr::Fail("all_bundles", "the folder's bundles were not made");
      return;
    }
    REALobject first = GetAllBundles();
    const CFIndex listed = CFArrayGetCount(static_cast<CFArrayRef>(benchhost::RefOf(first)));
    benchhost::Unlock(first);
    const std::string suffix = "/" + std::to_string(count);
    const long iterations = count >= 10000 ? 3 : 30000 / count;
    Measure("all_bundles.subject" + suffix, iterations, static_cast<double>(listed), [&] {
      REALobject array = GetAllBundles();
      auto bundles = static_cast<CFArrayRef>(benchhost::RefOf(array));
      const bool ok = bundles != nullptr && CFArrayGetCount(bundles) == listed;
      benchhost::Unlock(array);
      return ok;
    });
    AllBundlesFloor(count, iterations);
    CFRelease(held);
    CFRelease(url);
  }
  // The last list's retains go with the next one, which finds nothing alive.
  benchhost::Unlock(GetAllBundles());
}

// CreateBundleKQZ(url) with its info dictionary, of a bundle nobody holds
// (made anew each time) and of one kept alive by another reference.
void NewAndAliveBundles() {
  benchhost::Install(2020.0);
  for (int keys : {20, 2000}) {
    const std::string path = benchtree::RootPath() + "/Keys" + std::to_string(keys) + ".bundle";
    const std::string infoPath = path + "/Contents/Info.plist";
    benchtree::WriteFile(infoPath, PlistOfKeys(keys));
    CFURLRef url = benchtree::CopyDirectoryURL(path);
    REALobject urlObject = benchhost::NewWrapper(url);
    auto createWithInfo = [&](bool mustBeNew) {
      REALobject bundle = CreateBundle(urlObject);
      if (bundle == nullptr) return false;
      const bool fresh = CFGetRetainCount(benchhost::RefOf(bundle)) == 1;
      REALobject info = GetInfoDictionary(bundle);
      // The bundle adds keys of its own (the info file's URL) to the file's.
      const bool ok = info != nullptr && fresh == mustBeNew &&
                      CFDictionaryGetCount(static_cast<CFDictionaryRef>(benchhost::RefOf(info))) > keys - 1;
      benchhost::Unlock(info);
      benchhost::Unlock(bundle);
      return ok;
    };
    const std::string suffix = "/" + std::to_string(keys);
    const long iterations = keys > 100 ? 5 : 100;
    Measure("new_bundle.subject" + suffix, iterations, 1, [&] { return createWithInfo(true); });
    Measure("new_bundle.scan" + suffix, iterations, 1,
            [&] { return benchscan::ScanAndFree(infoPath) == keys; });
    if (keys == 20) {
      CFBundleRef alive = CFBundleCreate(nullptr, url);
      // CreateBundleKQZ alone: the live bundle found and wrapped.
      Measure("alive_create.subject" + suffix, 1000, 1, [&] {
        REALobject bundle = CreateBundle(urlObject);
        const bool ok = bundle != nullptr && benchhost::RefOf(bundle) == alive;
        benchhost::Unlock(bundle);
        return ok;
      });
      CFRelease(alive);
    }
    benchhost::Unlock(urlObject);
    CFRelease(url);
  }
}

// A binary info file whose "Items" array holds `items` strings: libplist's
// binary parser links an array's items in a list, so a reader that asks for
// them by index pays for the walk to each one.
std::string BinaryPlistOfItems(int items) {
  plist_t root = plist_new_dict();
  plist_t array = plist_new_array();
  for (int i = 0; i < items; ++i)
    plist_array_append_item(array, plist_new_string(("Item " + std::to_string(i)).c_str()));
  plist_dict_set_item(root, "CFBundleIdentifier",
                      plist_new_string(("com.kqz.bench.items" + std::to_string(items)).c_str()));
  plist_dict_set_item(root, "Items", array);
  char *bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  std::string file(bytes, length);
  std::free(bytes);
  plist_free(root);
  return file;
}

// A new bundle (nobody holds it) asked for an array of its info file: the
// cost per item must not grow with the array.
void InfoArrays() {
  for (int items : {1000, 100000}) {
    const std::string path = benchtree::RootPath() + "/Items" + std::to_string(items) + ".bundle";
    benchtree::WriteFile(path + "/Contents/Info.plist", BinaryPlistOfItems(items));
    CFURLRef url = benchtree::CopyDirectoryURL(path);
    Measure("info_array.subject/" + std::to_string(items), items > 1000 ? 2 : 50, items, [&] {
      CFBundleRef bundle = CFBundleCreate(nullptr, url);
      if (bundle == nullptr) return false;
      CFTypeRef array = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("Items"));
      const bool ok = array != nullptr && CFGetTypeID(array) == CFArrayGetTypeID() &&
                      CFArrayGetCount(static_cast<CFArrayRef>(array)) == items &&
                      CFGetRetainCount(bundle) == 1;
      CFRelease(bundle);
      return ok;
    });
    CFRelease(url);
  }
}

// Lists that once cost the square of their size, each read at two sizes:
// the cost per byte must not grow. Markup declarations before the root, a
// string of entities, and an offset table whose entries all name one long
// string (reached from one array).
std::string XmlOfDeclarations(int count) {
  std::string text = "<?xml version=\"1.0\"?>\n";
  for (int i = 0; i < count; ++i) text += "<!DOCTYPE plist>";
  return text + "<plist version=\"1.0\"><dict><key>k</key><string>v</string></dict></plist>";
}

std::string XmlOfEntities(int count) {
  std::string text = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>k</key><string>";
  for (int i = 0; i < count; ++i) text += "&amp;";
  return text + "</string></dict></plist>";
}

std::string BigEndian(uint64_t value, unsigned bytes) {
  std::string out(bytes, '\0');
  for (unsigned i = 0; i < bytes; ++i) out[bytes - 1 - i] = char(value >> (8 * i));
  return out;
}

// An array (object 0) of `count` references to objects 1..count, which all
// lie at one offset: an ASCII string of `count` characters.
std::string BinaryOfOneSharedString(uint32_t count) {
  std::string out = "bplist00";
  out += "\xAF\x12" + BigEndian(count, 4);
  for (uint32_t i = 1; i <= count; ++i) out += BigEndian(i, 4);
  const uint64_t string = out.size();
  out += "\x5F\x12" + BigEndian(count, 4) + std::string(count, 'x');
  const uint64_t table = out.size();
  out += BigEndian(8, 4);
  for (uint32_t i = 1; i <= count; ++i) out += BigEndian(string, 4);
  out += std::string(6, '\0') + '\x04' + '\x04' + BigEndian(count + 1, 8) + BigEndian(0, 8) +
         BigEndian(table, 8);
  return out;
}

void ReaderGrowth() {
  struct Input {
    const char *name;
    std::string (*make)(int);
    int sizes[2];
    long iterations[2];
  };
  static const Input kInputs[] = {
      {"declarations", &XmlOfDeclarations, {1 << 12, 1 << 16}, {20, 2}},
      {"entities", &XmlOfEntities, {1 << 14, 1 << 18}, {20, 2}},
      {"shared_string",
       [](int n) { return BinaryOfOneSharedString(uint32_t(n)); },
       {1 << 10, 1 << 14},
       {20, 2}},
  };
  for (const Input &input : kInputs) {
    for (int i = 0; i < 2; ++i) {
      const std::string bytes = input.make(input.sizes[i]);
      Measure(std::string("reader_growth.") + input.name + ".subject/" + std::to_string(i),
              input.iterations[i], double(bytes.size()), [&] {
                CFTypeRef root = CFStandInCreatePropertyListFromBytes(
                    reinterpret_cast<const UInt8 *>(bytes.data()), CFIndex(bytes.size()));
                if (root == nullptr) return false;
                CFRelease(root);
                return true;
              });
    }
  }
}

std::string LocalizationName(int i) { return "l" + std::to_string(100 + i).substr(1); }

// The environment's languages while the lookup bundle is made (a bundle
// fixes its preference then): every localization of it but the development
// region, which comes last. Other bundles are made without it.
class PreferAllLocalizations {
 public:
  PreferAllLocalizations() {
    std::string languages;
    for (int i = 1; i < kLocalizations; ++i) languages += (i > 1 ? ":" : "") + LocalizationName(i);
    ::setenv("LANGUAGE", languages.c_str(), 1);
  }
  ~PreferAllLocalizations() { ::unsetenv("LANGUAGE"); }
  PreferAllLocalizations(const PreferAllLocalizations &) = delete;
  PreferAllLocalizations &operator=(const PreferAllLocalizations &) = delete;
};

// ResourceURL of a file found only in the last of the preferred .lproj
// folders, against one stat of each candidate path.
void ResourceLookup() {
  benchhost::Install(2020.0);
  const std::string bundlePath = benchtree::RootPath() + "/Resources.bundle";
  WriteInfoPlist(bundlePath, "com.kqz.bench.resources", LocalizationName(kLocalizations));
  const std::string resources = bundlePath + "/Contents/Resources";
  std::vector<std::string> candidates{resources + "/Hit.txt"};
  for (int i = 1; i <= kLocalizations; ++i) {
    const std::string folder = resources + "/" + LocalizationName(i) + ".lproj";
    benchtree::WriteFile(folder + "/Other.txt", "other");
    candidates.push_back(folder + "/Hit.txt");
  }
  benchtree::WriteFile(candidates.back(), "hit");
  CFURLRef url = benchtree::CopyDirectoryURL(bundlePath);
  CFBundleRef bundle = [&] {
    const PreferAllLocalizations preference;
    return CFBundleCreate(nullptr, url);
  }();
  REALobject self = benchhost::NewWrapper(bundle);
  CFStringRef name = Text("Hit");
  CFStringRef type = Text("txt");
  REALobject nameObject = benchhost::NewWrapper(name);
  REALobject typeObject = benchhost::NewWrapper(type);
  Measure("resource.subject", 50, 1, [&] {
    REALobject found = getCFBundleCopyResourceURL(self, nameObject, typeObject, nullptr);
    const bool ok = found != nullptr;
    benchhost::Unlock(found);
    return ok;
  });
  Measure("resource.baseline", 50, 1, [&] {
    struct stat info;
    for (const std::string &candidate : candidates)
      if (::stat(candidate.c_str(), &info) == 0) return &candidate == &candidates.back();
    return false;
  });
  // The warm floor: each candidate folder's listing held as a hash set, probed
  // in order, the hit's URL made and wrapped.
  std::vector<std::pair<std::string, std::unordered_set<std::string>>> folders;
  folders.emplace_back(resources, std::unordered_set<std::string>{});
  for (int i = 1; i <= kLocalizations; ++i) {
    folders.front().second.insert(LocalizationName(i) + ".lproj");
    folders.emplace_back(resources + "/" + LocalizationName(i) + ".lproj",
                         std::unordered_set<std::string>{"Other.txt"});
  }
  folders.back().second.insert("Hit.txt");
  const auto newInstance = Service<PluginNewInstanceProc>("PluginNewInstance");
  Measure("resource.floor", 1000, 1, [&] {
    const std::string file = std::string("Hit") + "." + "txt";
    for (const auto &[folder, names] : folders) {
      if (names.find(file) == names.end()) continue;
      const std::string path = folder + "/" + file;
      CFURLRef hit = CFURLCreateFromFileSystemRepresentation(
          nullptr, reinterpret_cast<const UInt8 *>(path.data()), static_cast<CFIndex>(path.size()), false);
      REALobject found = byhand::Adopt(newInstance, "CFURLKQZ", CFURLGetTypeID(), hit);
      const bool ok = found != nullptr && &folder == &folders.back().first;
      benchhost::Unlock(found);
      return ok;
    }
    return false;
  });
  for (REALobject o : {self, nameObject, typeObject}) benchhost::Unlock(o);
  CFRelease(name);
  CFRelease(type);
  CFRelease(bundle);
  CFRelease(url);
}

// A new bundle and one lookup, with as many user languages as .lproj folders
// and only the last language served: per language and folder, so growth
// past linear shows as a rising count.
void ManyLanguages() {
  for (int count : {1000, 10000}) {
    const std::string bundlePath = benchtree::RootPath() + "/Languages" + std::to_string(count) + ".bundle";
    WriteInfoPlist(bundlePath, "com.kqz.bench.languages" + std::to_string(count), "zz");
    const std::string resources = bundlePath + "/Contents/Resources/";
    std::string languages;
    for (int i = 0; i < count; ++i) {
      std::filesystem::create_directories(resources + "f" + std::to_string(i) + "_AA.lproj");
      languages += "u" + std::to_string(i) + "_BB:";
    }
    benchtree::WriteFile(resources + "hit.lproj/Hit.txt", "hit");
    languages += "hit";
    ::setenv("LANGUAGE", languages.c_str(), 1);
    CFURLRef url = benchtree::CopyDirectoryURL(bundlePath);
    CFStringRef name = Text("Hit");
    CFStringRef type = Text("txt");
    Measure("languages.subject/" + std::to_string(count), count > 1000 ? 2 : 10, count,
            [&] { return NewBundleFinds(url, name, type); });
    ::unsetenv("LANGUAGE");
    CFRelease(name);
    CFRelease(type);
    CFRelease(url);
  }
}

}  // namespace

// With arguments, only the groups named (for a quick look at one path).
int main(int argc, char **argv) {
  struct Group {
    const char *name;
    void (*run)();
  };
  static const Group kGroups[] = {
      {"string_to_cf", &HostStringToCF},
      {"ascii", &AsciiTest},
      {"utf32", &Utf32},
      {"localized", &LocalizedStrings},
      {"all_bundles", &AllBundles},
      {"bundles", &NewAndAliveBundles},
      {"resource", &ResourceLookup},
      {"info_array", &InfoArrays},
      {"languages", &ManyLanguages},
      {"dispatch", &instr::DispatchOverBenchHost},
      {"localized_first", &instr::FirstLookupLocalized},
      {"end_to_end", &instr::EndToEnd},
      {"binary_bundle", &instr::BinaryNewBundle},
      {"identifier", &instr::LookupByIdentifier},
      {"large_folder", &instr::LargeFolderFirstLookup},
      {"info_growth", &instr::InfoFileGrowth},
      {"reader_growth", &ReaderGrowth},
  };
  // The counts must not depend on the caller's languages.
  for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(variable);
  for (const Group &group : kGroups) {
    bool wanted = argc < 2;
    for (int i = 1; i < argc; ++i) wanted |= std::strcmp(argv[i], group.name) == 0;
    if (wanted) group.run();
  }
  return instr::Failures() == 0 ? 0 : 1;
}
