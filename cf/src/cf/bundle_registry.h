// The registry of live bundles: one bundle per standardized path while it is
// alive, found again by path or identifier; the main bundle.
#ifndef CFSTANDIN_BUNDLE_REGISTRY_H
#define CFSTANDIN_BUNDLE_REGISTRY_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <vector>

namespace cfstandin::bundle {

class Bundle;

// The live bundle for `path` (standardized), retained, or a new one (+1);
// null when `path` is not a directory.
// `url`: the URL the caller gave, kept as the bundle's (null: one is made
// from the path). Null too when the path is too long for every place in the
// bundle to be named.
CFBundleRef BundleForPath(const std::string &path, CFURLRef url);
// Called by a dying bundle: drops its entry (only if the entry is still it).
void ForgetBundle(const std::string &path, const Bundle *bundle);
// Every live bundle, each retained (+1 each); the caller releases them.
std::vector<CFBundleRef> RetainLiveBundles();
// Of the live bundles with this identifier, the one of the highest version
// (of equal ones, the newest), retained (+1); null when there is none.
CFBundleRef BestWithIdentifier(CFStringRef identifier);
// The absolute form of a URL, ending with "/" (+1).
CFURLRef DirectoryFormOf(CFURLRef url);

}  // namespace cfstandin::bundle

#endif
