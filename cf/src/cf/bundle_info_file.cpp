// Reading a bundle's info file: which file, the macOS keys, the two keys
// added to it.
#include <string>
#include <vector>

#include "bundle_files.h"
#include "bundle_object.h"
#include "bundle_version.h"
#include "plist_reader.h"

namespace cfstandin::bundle {
namespace {

// Information files are small; anything larger is not read.
constexpr size_t kMaxInfoBytes = 16u << 20;
constexpr const char *kPlatformInfoFile = "Info-macos.plist";
constexpr const char *kInfoFile = "Info.plist";
constexpr const char *kPlatformSuffix = "macos";
// Keys whose macOS form is dropped without replacing them.
constexpr const char *kFixedKeys[] = {"CFBundleExecutable", "CFBundleIdentifier"};
// A flat bundle whose folder has one of these names has no info file.
constexpr const char *kInnerFolderNames[] = {"Contents", "Resources", "Support Files"};

CFMutableDictionaryRef NewMutableDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

std::string LastComponent(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// The info file to read, or nothing: Info-macos.plist when it can be read,
// else Info.plist; each found whatever its case, read by its usual name.
std::optional<std::string> InfoFileBytes(const std::string &folder, std::string *readPath) {
  bool platform = false;
  bool plain = false;
  for (const DirectoryEntry &entry : ListEntries(folder)) {
    platform = platform || SameNameIgnoringCase(entry.name, kPlatformInfoFile);
    plain = plain || SameNameIgnoringCase(entry.name, kInfoFile);
  }
  for (const auto &[present, name] : {std::pair{platform, kPlatformInfoFile}, std::pair{plain, kInfoFile}}) {
    if (!present) continue;
    const std::string path = JoinPath(folder, name);
    if (std::optional<std::string> bytes = ReadSmallFile(path, kMaxInfoBytes)) {
      *readPath = path;
      return bytes;
    }
  }
  return std::nullopt;
}

// `key` split at its last "-": the base and the suffix; nothing without one.
std::optional<std::pair<std::string, std::string>> SplitSuffix(const std::string &key) {
  const size_t dash = key.rfind('-');
  if (dash == std::string::npos || dash == 0) return std::nullopt;
  return std::pair{key.substr(0, dash), key.substr(dash + 1)};
}

bool IsFixedKey(const std::string &key) {
  for (const char *fixed : kFixedKeys) {
    if (key == fixed) return true;
  }
  return false;
}

// Top level only: keys that are not strings go; `K-macos` replaces `K`; keys
// for other macOS-like platforms (`K-macosx`) go.
void ApplyPlatformKeys(CFMutableDictionaryRef info) {
  const CFIndex count = CFDictionaryGetCount(info);
  std::vector<const void *> keys(static_cast<size_t>(count));
  std::vector<const void *> values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(info, keys.data(), values.data());
  // The dictionary's own references go with the removals: hold them meanwhile.
  std::vector<Owned<CFTypeRef>> held;
  for (CFIndex i = 0; i < count; ++i) held.emplace_back(CFRetain(keys[size_t(i)]));
  for (CFIndex i = 0; i < count; ++i) {
    const CFTypeRef key = keys[size_t(i)];
    if (CFGetTypeID(key) != CFStringGetTypeID()) {
      CFDictionaryRemoveValue(info, key);
      continue;
    }
    const std::optional<std::string> text = Utf8OfString(static_cast<CFStringRef>(key));
    const auto split = text ? SplitSuffix(*text) : std::nullopt;
    if (!split || split->second.compare(0, 5, kPlatformSuffix) != 0) continue;
    if (split->second == kPlatformSuffix && !IsFixedKey(split->first)) {
      Owned<CFStringRef> base(NewStringFromText(split->first));
      if (base) CFDictionarySetValue(info, base.get(), values[size_t(i)]);
    }
    CFDictionaryRemoveValue(info, key);
  }
}

}  // namespace

CFMutableDictionaryRef ReadInfoDictionary(const std::string &root, Layout layout, bool *hasInfo) {
  *hasInfo = false;
  std::string folder = JoinPath(root, RelativePathOf(layout, Place::kInfoFolder));
  if (layout == Layout::kFlat) {
    for (const char *inner : kInnerFolderNames) {
      if (LastComponent(root) == inner) return NewMutableDictionary();
    }
  }
  std::string infoPath;
  std::optional<std::string> bytes = InfoFileBytes(folder, &infoPath);
  Owned<CFTypeRef> rootObject(bytes ? ReadPropertyList(*bytes) : nullptr);
  if (!rootObject || CFGetTypeID(rootObject.get()) != CFDictionaryGetTypeID()) return NewMutableDictionary();
  // The reader's dictionaries are mutable and this one is ours alone: no copy.
  CFMutableDictionaryRef info = static_cast<CFMutableDictionaryRef>(const_cast<void *>(rootObject.release()));
  *hasInfo = CFDictionaryGetCount(info) > 0;
  ApplyPlatformKeys(info);
  Owned<CFURLRef> infoUrl(MakeFileUrl(infoPath, false));
  if (infoUrl) CFDictionarySetValue(info, CFSTR("CFBundleInfoPlistURL"), infoUrl.get());
  FixUpNumericVersion(info);
  return info;
}

}  // namespace cfstandin::bundle
