// The bundle's directory URLs (whether or not they exist), relative to the
// bundle URL as the framework gives them.
#include <CoreFoundation/CFBundle.h>

#include "bundle/bundle_cf_helpers.h"
#include "bundle/bundle_object.h"

namespace cfstandin::bundle {
namespace {

// Shared by the six functions below that name a place; CFBundleCopyBundleURL does without it. The
// result carries a reference for the caller.
CFURLRef CopyPlaceUrl(CFBundleRef ref, Place place) {
  const Bundle *bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  // Lasts to the end of the function, so it spans the CoreFoundation calls made below on behalf of
  // one public call.
  UncountedScope quiet;
  const char *relative = RelativePathOf(bundle->layout(), place);
  // Null and empty differ: null means that this layout has no such place, empty means that the
  // place is the bundle directory itself.
  if (relative == nullptr) return nullptr;
  // Must come before NewRelativeUrl, which would turn an empty directory path into "/", the root
  // instead of the bundle.
  if (*relative == '\0') return static_cast<CFURLRef>(CFRetain(bundle->url()));
  // A place "Resources" becomes the string "Resources/" with the bundle's URL as its base.
  return NewRelativeUrl(relative, true, bundle->url());
}

}  // namespace

}  // namespace cfstandin::bundle

using cfstandin::bundle::CopyPlaceUrl;
using cfstandin::bundle::Place;

extern "C" {

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::bundle::Bundle *object = cfstandin::bundle::AsBundle(bundle);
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

}  // extern "C"
