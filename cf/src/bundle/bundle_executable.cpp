// The bundle's executable: its name, the first of the layout's folders that
// holds it, and its URL (only when something of that name exists).
#include "bundle/bundle_executable.h"

#include <CoreFoundation/CFBundle.h>

#include "bundle/bundle_cf_helpers.h"
#include "bundle/bundle_files.h"
#include "bundle/bundle_object.h"
#include "runtime/url_syntax.h"

namespace cfstandin::bundle {
namespace {

CFURLRef CopyExecutableUrl(CFBundleRef ref) {
  Bundle *bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  UncountedScope quiet;
  // Found before: the absolute form, as the framework answers from its cache.
  if (std::optional<std::string> known = bundle->FoundExecutable()) return MakeFileUrl(*known, false);
  std::optional<ExecutablePlace> found = FindExecutable(*bundle);
  if (!found) return nullptr;
  bundle->RememberExecutable(found->path);
  // An absolute name makes an absolute URL; the folder is no base for it.
  if (found->name.front() == '/') return MakeFileUrl(found->name, false);
  Owned<CFURLRef> base(MakeFileUrl(found->folder, true));
  return base ? NewRelativeUrl(found->name, false, base.get()) : nullptr;
}

// The value of an executable-name key: a non-empty string, or nothing.
std::optional<std::string> NameValue(CFTypeRef value) {
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return std::nullopt;
  std::optional<std::string> text = Utf8OfString(static_cast<CFStringRef>(value));
  if (!text || text->empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string ExecutableName(const Bundle &bundle) {
  CFDictionaryRef info = bundle.info();
  CFTypeRef value = nullptr;
  if (info != nullptr) {
    value = CFDictionaryGetValue(info, kCFBundleExecutableKey);
    // A CFBundleExecutable that is present, even an unusable one, hides NSExecutable.
    if (value == nullptr) value = CFDictionaryGetValue(info, CFSTR("NSExecutable"));
  }
  if (std::optional<std::string> name = NameValue(value)) return *name;
  const std::string folder = bundle.path().substr(bundle.path().rfind('/') + 1);
  const size_t dot = folder.rfind('.');
  return dot == std::string::npos || dot == 0 ? folder : folder.substr(0, dot);
}

std::optional<ExecutablePlace> FindExecutable(const Bundle &bundle) {
  const std::string name = ExecutableName(bundle);
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  for (const std::string &folder : ExecutableFolders(bundle.layout())) {
    const std::string path = JoinPath(bundle.path(), folder);
    // The name is taken as the framework takes it, a URL relative to the
    // folder: "." and ".." resolved over the whole path, an absolute name as
    // it stands. Whatever that names counts, wherever it is.
    const std::string candidate = name.front() == '/' ? name : RemoveDotSegments(path + "/" + name);
    if (Exists(candidate)) return ExecutablePlace{path, name, candidate};
  }
  return std::nullopt;
}

}  // namespace cfstandin::bundle

extern "C" {

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::bundle::CopyExecutableUrl(bundle);
}

}  // extern "C"
