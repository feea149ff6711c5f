// CoreFoundation helpers of the bundle code.
#include "bundle/bundle_cf_helpers.h"

#include <limits.h>

#include <vector>

#include "runtime/runtime.h"
#include "runtime/string_object.h"
#include "runtime/url_syntax.h"

namespace cfstandin::bundle {
namespace {

// A relative URL string for a relative path; "./" in front where the first
// part would read as a scheme.
std::string RelativeUrlText(const std::string &relative, bool isDirectory) {
  std::string text = EscapePath(relative, true);
  // Only a colon before the first slash matters: "a:b/c" gets "./" in front, while "a/b:c" stays
  // as it is.
  if (relative.substr(0, relative.find('/')).find(':') != std::string::npos) text = "./" + text;
  if (isDirectory && (text.empty() || text.back() != '/')) text += '/';
  return text;
}

}  // namespace

// The result depends on `base` for its full path; null when the text or the URL cannot be made.
CFURLRef NewRelativeUrl(const std::string &relative, bool isDirectory, CFURLRef base) {
  Owned<CFStringRef> text(NewStringFromText(RelativeUrlText(relative, isDirectory)));
  return text ? CFURLCreateWithString(nullptr, text.get(), base) : nullptr;
}

std::optional<std::string> Utf8OfString(CFStringRef string) {
  std::string text;
  if (!Utf8Of(string, &text)) return std::nullopt;
  return text;
}

CFStringRef NewStringFromText(const std::string &text) { return NewStringFromUtf8(text); }

std::optional<std::string> PathOfUrl(CFURLRef url) {
  // The null test comes first, and the type test keeps an object of another kind from being read
  // as a URL.
  if (url == nullptr || CFGetTypeID(url) != CFURLGetTypeID()) return std::nullopt;
  std::vector<UInt8> buffer(PATH_MAX + 1);
  // Passing true resolves against the base, so URLs made by NewRelativeUrl also give their full
  // path.
  if (!CFURLGetFileSystemRepresentation(url, true, buffer.data(), CFIndex(buffer.size())))
    return std::nullopt;
  // Copies up to the closing zero, not the whole buffer.
  return std::string(reinterpret_cast<const char *>(buffer.data()));
}

CFURLRef MakeFileUrl(const std::string &path, bool isDirectory) {
  std::string text = path;
  // "/a/b" becomes "/a/b/", and a path that already ends in a slash gets no second one.
  if (isDirectory && (text.empty() || text.back() != '/')) text += '/';
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8 *>(text.data()),
                                                 CFIndex(text.size()), isDirectory);
}

}  // namespace cfstandin::bundle
