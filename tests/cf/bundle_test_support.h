// Helpers of the bundle tests: bundle trees in a temp directory, an
// environment guard for the locale variables, and text and URL conversions.
#ifndef KQZ_TESTS_CF_BUNDLE_TEST_SUPPORT_H
#define KQZ_TESTS_CF_BUNDLE_TEST_SUPPORT_H

#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cf_test_support.h"

namespace bundle_test {

using cftest::Held;

inline CFStringRef NewString(const std::string &utf8) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(utf8.data()), CFIndex(utf8.size()),
                                 kCFStringEncodingUTF8, false);
}

// The UTF-8 text of a string, or nothing for null / not a string.
inline std::optional<std::string> TextOf(CFTypeRef ref) {
  if (ref == nullptr || CFGetTypeID(ref) != CFStringGetTypeID()) return std::nullopt;
  const CFStringRef string = static_cast<CFStringRef>(ref);
  const CFIndex length = CFStringGetLength(string);
  CFIndex needed = 0;
  CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &needed);
  std::string text(size_t(needed), '\0');
  CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                   reinterpret_cast<UInt8 *>(text.data()), needed, &needed);
  return text;
}

// The file-system path of a URL, or nothing.
inline std::optional<std::string> PathOf(CFURLRef url) {
  if (url == nullptr) return std::nullopt;
  char buffer[4096];
  if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8 *>(buffer), sizeof buffer)) {
    return std::nullopt;
  }
  return std::string(buffer);
}

inline CFURLRef NewDirectoryUrl(const std::string &path) {
  Held<CFStringRef> text(NewString(path));
  return CFURLCreateWithFileSystemPath(nullptr, text.get(), kCFURLPOSIXPathStyle, true);
}

// A directory tree under the temp directory, removed with the object.
class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kqz-bundle-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root_ = pattern;
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree &) = delete;
  TempTree &operator=(const TempTree &) = delete;

  const std::string &root() const { return root_; }
  std::string Path(const std::string &relative) const { return root_ + "/" + relative; }

  // Writes `content` to `relative`, making the folders on the way.
  void Write(const std::string &relative, const std::string &content) const {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  void MakeDirectory(const std::string &relative) const {
    std::filesystem::create_directories(Path(relative));
  }

 private:
  std::string root_;
};

// An XML info file with the given string keys.
inline std::string InfoPlist(const std::vector<std::pair<std::string, std::string>> &strings) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto &pair : strings)
    xml += "  <key>" + pair.first + "</key><string>" + pair.second + "</string>\n";
  return xml + "</dict>\n</plist>\n";
}

// Sets the locale variables for one test and restores them after: only LANG
// is set, so the machine's own locale does not leak in.
class LocaleGuard {
 public:
  explicit LocaleGuard(const char *lang) {
    for (const char *name : kNames) {
      const char *value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    if (lang != nullptr) setenv("LANG", lang, 1);
  }
  ~LocaleGuard() {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  LocaleGuard(const LocaleGuard &) = delete;
  LocaleGuard &operator=(const LocaleGuard &) = delete;

 private:
  static constexpr const char *kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

// A four-character code from its text, first character most significant.
constexpr UInt32 Code(const char (&text)[5]) {
  return UInt32((unsigned char)text[0]) << 24 | UInt32((unsigned char)text[1]) << 16 |
         UInt32((unsigned char)text[2]) << 8 | UInt32((unsigned char)text[3]);
}

inline CFBundleRef CreateBundleAt(const std::string &path) {
  Held<CFURLRef> url(NewDirectoryUrl(path));
  return CFBundleCreate(nullptr, url.get());
}

// UTF-8 text as UTF-16 bytes with a byte-order mark (or without one).
inline std::string Utf16Bytes(const std::string &utf8, bool bigEndian, bool withMark = true) {
  Held<CFStringRef> string(NewString(utf8));
  const CFIndex length = string ? CFStringGetLength(string.get()) : 0;
  std::string bytes;
  if (withMark) bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
  for (CFIndex i = 0; i < length; ++i) {
    const UniChar unit = CFStringGetCharacterAtIndex(string.get(), i);
    const char high = char(unit >> 8);
    const char low = char(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

}  // namespace bundle_test

#endif
