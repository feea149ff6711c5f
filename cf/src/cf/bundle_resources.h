// Resource lookup inside a bundle: the non-localized place first, then the
// .lproj folders in order. Names from outside never leave the bundle.
#ifndef CFSTANDIN_BUNDLE_RESOURCES_H
#define CFSTANDIN_BUNDLE_RESOURCES_H

#include <optional>
#include <string>
#include <vector>

namespace cfstandin::bundle {

class Bundle;

struct ResourceQuery {
  std::string name;    // without the extension (FindResource only)
  std::string type;    // the extension, "" for any (FindResources) or none (FindResource)
  std::string subdir;  // relative, "" for none
};

// The directories searched, in order: the resources directory (under the
// subdirectory), then each of `folders` as "<folder>.lproj".
std::vector<std::string> SearchDirectories(const Bundle &bundle, const std::string &subdir,
                                           const std::vector<std::string> &folders);

// The path of the first existing file or directory; nothing when none.
// `isDirectory`, when given, tells which it is.
std::optional<std::string> FindResource(const Bundle &bundle, const ResourceQuery &query,
                                        const std::vector<std::string> &folders, bool *isDirectory = nullptr);

// Every entry whose extension is the query's type (any when ""), .lproj folders
// left out; a name found in an earlier directory hides later ones.
std::vector<std::string> FindResources(const Bundle &bundle, const ResourceQuery &query,
                                       const std::vector<std::string> &folders);

// The bundle's .lproj folders that serve `localization`, exact name first.
std::vector<std::string> FoldersFor(const Bundle &bundle, const std::string &localization);

// The .lproj folder names (without ".lproj") of the bundle's resources directory.
std::vector<std::string> AvailableLocalizations(const std::string &resourcesPath);

}  // namespace cfstandin::bundle

#endif
