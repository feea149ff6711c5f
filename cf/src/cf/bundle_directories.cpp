// The bundle's directory URLs (whether or not they exist) and its executable
// URL (only when the file exists).
#include <CoreFoundation/CFBundle.h>

#include "bundle_files.h"
#include "bundle_object.h"

namespace cfstandin::bundle {
namespace {

// Turns a bundle reference into the file URLs asked for through the C entry points at the end.
// Most directory calls pass a Place to CopyPlaceUrl, which gets the path from the bundle's layout
// and builds a fresh URL without looking at the disk. The bundle's own URL was made with the
// object and is shared, while CopyExecutableUrl checks the disk. A reference that is not a bundle
// gives null throughout.
CFURLRef CopyPlaceUrl(CFBundleRef ref, Place place) {
  const Bundle *bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  UncountedScope quiet;
  return MakeFileUrl(bundle->PathOf(place), true);
}

CFURLRef CopyExecutableUrl(CFBundleRef ref) {
  const Bundle *bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  UncountedScope quiet;
  // A value that is not a string counts as a missing key, since InfoString returns null for both.
  std::optional<std::string> name = Utf8OfString(bundle->InfoString(kCFBundleExecutableKey));
  if (!name) {
    // No CFBundleExecutable: the bundle's folder name without its extension.
    const std::string folder = bundle->path().substr(bundle->path().rfind('/') + 1);
    const std::string extension = ExtensionOf(folder);
    // The extra 1 removes the dot: "Demo.app" has 8 characters and a 3-character extension, so the
    // first 4, "Demo", remain.
    name = extension.empty() ? folder : folder.substr(0, folder.size() - extension.size() - 1);
  }
  // The name comes from the bundle's own files: it must not point elsewhere.
  if (!IsPlainName(*name)) return nullptr;
  const std::string path = JoinPath(bundle->PathOf(Place::kExecutables), *name);
  return IsRegularFile(path) ? MakeFileUrl(path, false) : nullptr;
}

}  // namespace
}  // namespace cfstandin::bundle

using cfstandin::bundle::CopyPlaceUrl;
using cfstandin::bundle::Place;

extern "C" {

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::bundle::Bundle *object = cfstandin::bundle::AsBundle(bundle);
  // The caller releases what a Copy function returns, so it needs a reference of its own; without
  // the retain, that release would take away the bundle's.
  return object != nullptr ? static_cast<CFURLRef>(cfstandin::RetainObject(object->url())) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  return CopyPlaceUrl(bundle, Place::kResources);
}

CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  return CopyPlaceUrl(bundle, Place::kPrivateFrameworks);
}

CFURLRef CFBundleCopySharedFrameworksURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  return CopyPlaceUrl(bundle, Place::kSharedFrameworks);
}

CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  return CopyPlaceUrl(bundle, Place::kSupportFiles);
}

CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  return CopyPlaceUrl(bundle, Place::kPlugIns);
}

CFURLRef CFBundleCopySharedSupportURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  return CopyPlaceUrl(bundle, Place::kSharedSupport);
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::bundle::CopyExecutableUrl(bundle);
}

}  // extern "C"
