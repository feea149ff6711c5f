// The three directory layouts a bundle may have, and where each puts its
// information file, resources, executable and standard directories.
#ifndef CFSTANDIN_BUNDLE_LAYOUT_H
#define CFSTANDIN_BUNDLE_LAYOUT_H

#include <string>

namespace cfstandin::bundle {

enum class Layout { kApplication, kFramework, kFlat };

enum class Place {
  kInfoPlist,
  kPkgInfo,
  kResources,
  kSupportFiles,
  kExecutables,
  kPrivateFrameworks,
  kSharedFrameworks,
  kPlugIns,
  kSharedSupport,
};

// Application style when X/Contents/ is a directory, else framework style
// when X/Resources/ is one, else flat.
Layout DetectLayout(const std::string &root);

// The path of `place` in a bundle at `root` (no trailing "/"); empty when the
// layout has no such place.
std::string PathOf(Layout layout, const std::string &root, Place place);

}  // namespace cfstandin::bundle

#endif
