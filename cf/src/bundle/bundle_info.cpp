// The bundle's information: identifier, development region, the info and
// local info dictionaries, value lookup, version number, and the test seam.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CFBundle.h>

#include "bundle/bundle_object.h"
#include "bundle/bundle_version.h"

using cfstandin::bundle::AsBundle;
using cfstandin::bundle::Bundle;

extern "C" {

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  const Bundle *object = AsBundle(bundle);
  if (object == nullptr || object->info() == nullptr) return nullptr;
  // Whatever the info file holds under the key, of any type: the framework
  // casts the stored value without a look at it.
  cfstandin::UncountedScope quiet;
  return static_cast<CFStringRef>(CFDictionaryGetValue(object->info(), kCFBundleIdentifierKey));
}

CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  const Bundle *object = AsBundle(bundle);
  CFStringRef region = object != nullptr ? object->InfoString(kCFBundleDevelopmentRegionKey) : nullptr;
  // An empty region is none.
  cfstandin::UncountedScope quiet;
  return region != nullptr && CFStringGetLength(region) > 0 ? region : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  const Bundle *object = AsBundle(bundle);
  return object != nullptr ? object->info() : nullptr;
}

CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  Bundle *object = AsBundle(bundle);
  return object != nullptr ? object->LocalInfo() : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  CFSTANDIN_COUNT_CALL();
  Bundle *object = AsBundle(bundle);
  if (object == nullptr || key == nullptr) return nullptr;
  cfstandin::UncountedScope quiet;
  if (CFDictionaryRef local = object->LocalInfo()) {
    if (CFTypeRef value = CFDictionaryGetValue(local, key)) return value;
  }
  return object->info() != nullptr ? CFDictionaryGetValue(object->info(), key) : nullptr;
}

UInt32 CFBundleGetVersionNumber(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  const Bundle *object = AsBundle(bundle);
  if (object == nullptr || object->info() == nullptr) return 0;
  cfstandin::UncountedScope quiet;
  return cfstandin::bundle::VersionNumberOfInfo(object->info());
}

void CFStandInBundleSetInfoValue(CFBundleRef bundle, CFStringRef key, CFTypeRef value) {
  Bundle *object = AsBundle(bundle);
  if (object != nullptr) object->SetInfoValue(key, value);
}

}  // extern "C"
