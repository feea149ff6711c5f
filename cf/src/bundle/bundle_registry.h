// The registry of live bundles: one bundle per path while it is alive, found
// again by path, by identifier and folder identity, or by identifier; the
// main bundle.
#ifndef CFSTANDIN_BUNDLE_REGISTRY_H
#define CFSTANDIN_BUNDLE_REGISTRY_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <vector>

namespace cfstandin::bundle {

class Bundle;

// The live bundle for `path` (absolute, as given), retained, or a new one
// (+1): the one made for that very path, else the live bundle of the new
// one's identifier (the one lookup by identifier would give) when it is the
// same folder on disk, else the new one. Null when `path` is not a directory,
// or too long for every place in the bundle to be named.
// `given`: the URL asked for, if any (the bundle keeps it when it is the
// directory URL of `path` already).
CFBundleRef BundleForPath(const std::string &path, CFURLRef given = nullptr);
// Called by a dying bundle: drops its entry (only if the entry is still it).
void ForgetBundle(const std::string &path, const Bundle *bundle);
// Every live bundle, each retained (+1 each), `first` (a bundle, if not
// null) ahead of the others and once, into `into` (emptied first, its room
// used); the caller releases them.
void RetainLiveBundles(CFBundleRef first, std::vector<const void *> &into);
// Of the live bundles with this identifier, the one of the highest version
// (of equal ones, the newest), retained (+1); null when there is none.
CFBundleRef BestWithIdentifier(CFStringRef identifier);

}  // namespace cfstandin::bundle

#endif
