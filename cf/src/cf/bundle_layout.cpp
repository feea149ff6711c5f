// Where each layout keeps what: one table, one row per place.
#include "bundle_layout.h"

#include "bundle_files.h"

namespace cfstandin::bundle {
namespace {

struct PlaceRow {
  Place place;
  // Relative to the bundle directory; "" is the directory itself, null: none.
  const char *application;
  const char *framework;
  const char *flat;
};

constexpr PlaceRow kPlaces[] = {
    {Place::kInfoPlist, "Contents/Info.plist", "Resources/Info.plist", "Info.plist"},
    // Only the application layout is known to carry a PkgInfo file.
    {Place::kPkgInfo, "Contents/PkgInfo", nullptr, nullptr},
    {Place::kResources, "Contents/Resources", "Resources", ""},
    {Place::kSupportFiles, "Contents", "", ""},
    {Place::kExecutables, "Contents/MacOS", "", ""},
    {Place::kPrivateFrameworks, "Contents/Frameworks", "Frameworks", "Frameworks"},
    {Place::kSharedFrameworks, "Contents/SharedFrameworks", "SharedFrameworks", "SharedFrameworks"},
    {Place::kPlugIns, "Contents/PlugIns", "PlugIns", "PlugIns"},
    {Place::kSharedSupport, "Contents/SharedSupport", "SharedSupport", "SharedSupport"},
};

}  // namespace

Layout DetectLayout(const std::string &root) {
  if (IsDirectory(JoinPath(root, "Contents"))) return Layout::kApplication;
  if (IsDirectory(JoinPath(root, "Resources"))) return Layout::kFramework;
  return Layout::kFlat;
}

std::string PathOf(Layout layout, const std::string &root, Place place) {
  for (const PlaceRow &row : kPlaces) {
    if (row.place != place) continue;
    const char *relative = layout == Layout::kApplication ? row.application
                           : layout == Layout::kFramework ? row.framework
                                                          : row.flat;
    if (relative == nullptr) return std::string();
    return JoinPath(root, relative);
  }
  return std::string();
}

}  // namespace cfstandin::bundle
