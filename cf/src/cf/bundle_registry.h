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
CFBundleRef BundleForPath(const std::string &path);
// Called by a dying bundle: drops its entry (only if the entry is still it).
void ForgetBundle(const std::string &path, const Bundle *bundle);
// Every live bundle, each retained (+1 each); the caller releases them.
std::vector<CFBundleRef> RetainLiveBundles();

}  // namespace cfstandin::bundle

#endif
