// The directory layouts a bundle may have, and where each puts its
// information file, resources, executable and standard directories.
#ifndef CFSTANDIN_BUNDLE_LAYOUT_H
#define CFSTANDIN_BUNDLE_LAYOUT_H

#include <optional>
#include <string>
#include <vector>

namespace cfstandin::bundle {

// `Resources/` at the top (frameworks), the old `Support Files/`, `Contents/`
// (applications and most bundles), and everything at the top.
enum class Layout { kResources, kSupportFiles, kContents, kFlat };

enum class Place {
  kInfoFolder,
  kResources,
  kSupportFiles,
  kPrivateFrameworks,
  kSharedFrameworks,
  kPlugIns,
  kSharedSupport,
};

// A `.framework` folder: `Resources/`, else `Contents/`, else `Support Files/`;
// any other: `Contents/`, `Resources/`, `Support Files/`. A child counts when
// it is a directory or a symbolic link, its name compared without case.
// Flat otherwise. Nothing when `root` is not a directory.
std::optional<Layout> DetectLayout(const std::string &root);

// The place's path relative to the bundle folder, no trailing "/" ("" is the
// folder itself); nothing when the layout has no such place.
const char *RelativePathOf(Layout layout, Place place);

// The folders an executable is looked for in, relative to the bundle folder,
// in order.
std::vector<std::string> ExecutableFolders(Layout layout);

// Room that the fixed places of a bundle need beyond its own path.
constexpr size_t kLongestInnerPath = 48;

}  // namespace cfstandin::bundle

#endif
