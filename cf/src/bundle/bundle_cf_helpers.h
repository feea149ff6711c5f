// CoreFoundation helpers of the bundle code: UTF-8 text of strings, file
// paths of URLs, and file URLs made from paths.
#ifndef CFSTANDIN_BUNDLE_CF_HELPERS_H
#define CFSTANDIN_BUNDLE_CF_HELPERS_H

#include <CoreFoundation/CoreFoundation.h>

#include <optional>
#include <string>

namespace cfstandin::bundle {

// UTF-8 of a CoreFoundation string; nothing when null or not convertible.
std::optional<std::string> Utf8OfString(CFStringRef string);
// A new +1 string from UTF-8 text (null when the text is not UTF-8).
CFStringRef NewStringFromText(const std::string &text);
// The file-system path of a URL; nothing when it has none.
std::optional<std::string> PathOfUrl(CFURLRef url);
// A new +1 file URL for `path`; a directory URL ends with "/".
CFURLRef MakeFileUrl(const std::string &path, bool isDirectory);

// A new +1 URL for a relative path against `base` (a directory URL when
// `isDirectory`), as the framework makes the URLs of a bundle's places.
CFURLRef NewRelativeUrl(const std::string &relative, bool isDirectory, CFURLRef base);

}  // namespace cfstandin::bundle

#endif
