// Reading a bundle's info file: which file, the macOS keys, the two keys
// added to it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/bundle_cf_helpers.h"
#include "bundle/bundle_files.h"
#include "bundle/bundle_object.h"
#include "bundle/bundle_version.h"
#include "plist/plist_reader.h"
#include "runtime/string_object.h"

namespace cfstandin::bundle {
namespace {

constexpr const char *kPlatformInfoFile = "Info-macos.plist";
constexpr const char *kInfoFile = "Info.plist";
constexpr std::u16string_view kPlatformSuffix = u"macos";
// Keys whose macOS form is dropped without replacing them.
constexpr const char16_t *kFixedKeys[] = {u"CFBundleExecutable", u"CFBundleIdentifier"};
// A flat bundle whose folder has one of these names has no info file.
constexpr const char *kInnerFolderNames[] = {"Contents", "Resources", "Support Files"};

CFMutableDictionaryRef NewMutableDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

std::string LastComponent(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// The info file to read, or nothing: Info-macos.plist when it can be read,
// else Info.plist. The framework finds either whatever its case and then
// opens it by its usual name, which is what opening that name does at once.
std::optional<std::string> InfoFileBytes(const std::string &folder, std::string *readPath) {
  for (const char *name : {kPlatformInfoFile, kInfoFile}) {
    const std::string path = JoinPath(folder, name);
    if (std::optional<std::string> bytes = ReadSmallFile(path, kMaxListFileBytes)) {
      *readPath = path;
      return bytes;
    }
  }
  return std::nullopt;
}

bool IsFixedKey(std::u16string_view key) {
  for (const char16_t *fixed : kFixedKeys) {
    if (key == fixed) return true;
  }
  return false;
}

// Where the last '-' of `units` is, or npos: read four units to a word from
// the end, the lanes equal to '-' found exactly (no borrow crosses a lane).
// Every key of an info file is looked at, and most have no '-' at all.
size_t LastDash(std::u16string_view units) {
  constexpr uint64_t kDashes = 0x002D002D002D002Dull;
  constexpr uint64_t kLow = 0x7FFF7FFF7FFF7FFFull;
  size_t end = units.size();
  for (; end >= 4; end -= 4) {
    uint64_t word = 0;
    std::memcpy(&word, units.data() + end - 4, sizeof word);
    const uint64_t x = word ^ kDashes;  // a lane of zero where a '-' is
    const uint64_t zero = ~(((x & kLow) + kLow) | x | kLow);
    if (zero == 0) continue;
    // The last unit is the word's highest lane when the machine is little-endian.
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
      return end - 4 + size_t(63 - __builtin_clzll(zero)) / 16;
    return end - 1 - size_t(__builtin_ctzll(zero)) / 16;
  }
  while (end > 0) {
    if (units[--end] == u'-') return end;
  }
  return std::u16string_view::npos;
}

// Top level only: keys that are not strings go; `K-macos` replaces `K`; keys
// for other macOS-like platforms (`K-macosx`) go. Read as UTF-16 units, as
// most keys have no suffix at all.
void ApplyPlatformKeys(CFMutableDictionaryRef info) {
  const CFIndex count = CFDictionaryGetCount(info);
  std::vector<const void *> keys(static_cast<size_t>(count));
  std::vector<const void *> values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(info, keys.data(), values.data());
  for (size_t i = 0; i < keys.size(); ++i) {
    const String *key = AsString(keys[i]);
    if (key == nullptr) {
      CFDictionaryRemoveValue(info, keys[i]);
      continue;
    }
    const std::u16string_view units = key->units();
    const size_t dash = LastDash(units);
    if (dash == std::u16string_view::npos || dash == 0) continue;
    const std::u16string_view suffix = units.substr(dash + 1);
    if (suffix.substr(0, kPlatformSuffix.size()) != kPlatformSuffix) continue;
    // Held: removing the key drops the dictionary's references to it and its value.
    Owned<CFTypeRef> heldKey(CFRetain(keys[i]));
    Owned<CFTypeRef> heldValue(CFRetain(values[i]));
    const std::u16string_view base = units.substr(0, dash);
    CFDictionaryRemoveValue(info, keys[i]);
    if (suffix == kPlatformSuffix && !IsFixedKey(base)) {
      Owned<CFStringRef> plain(NewString(std::u16string(base)));
      if (plain) CFDictionarySetValue(info, plain.get(), values[i]);
    }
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
  plist::ReadFailure why;
  Owned<CFTypeRef> rootObject(bytes ? plist::ReadPropertyList(*bytes, &why) : nullptr);
  if (bytes && (!rootObject || CFGetTypeID(rootObject.get()) != CFDictionaryGetTypeID()))
    plist::LogUnreadList(infoPath, rootObject ? "the root is not a dictionary" : why);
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
