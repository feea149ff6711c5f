// Resource lookup: the search order and the public resource functions. Names,
// types, subdirectories and localizations from the caller are checked so that
// no lookup reaches outside the bundle.
#include "bundle_resources.h"

#include <CoreFoundation/CFBundle.h>
#include <sys/stat.h>

#include <algorithm>

#include "bundle_files.h"
#include "bundle_object.h"
#include "localization.h"

namespace cfstandin::bundle {
namespace {

// Kept without its dot, in the form ExtensionOf results are compared with. SearchDirectories adds
// the dot when it builds a folder name, and AvailableLocalizations counts one more character for
// it when it cuts the ending off.
constexpr const char *kLprojExtension = "lproj";

// "icon" with "png" gives "icon.png"; an empty type adds no dot, so "icon" stays "icon".
std::string FileName(const std::string &name, const std::string &type) {
  return type.empty() ? name : name + "." + type;
}

// A caller's string as UTF-8; empty for null. False when it is not a string.
bool ArgumentText(CFStringRef string, std::string *out) {
  out->clear();
  if (string == nullptr) return true;
  std::optional<std::string> text = Utf8OfString(string);
  if (!text) return false;
  *out = *text;
  return true;
}

// The caller's query, checked: nothing when any part could leave the bundle.
std::optional<ResourceQuery> CheckedQuery(CFStringRef name, CFStringRef type, CFStringRef subdir,
                                          bool needsName) {
  ResourceQuery query;
  if (!ArgumentText(name, &query.name) || !ArgumentText(type, &query.type) ||
      !ArgumentText(subdir, &query.subdir)) {
    return std::nullopt;
  }
  // Done before the checks below and before FileName adds its own dot, or ".png" would be looked
  // up as "icon..png". One dot goes, no more.
  if (!query.type.empty() && query.type.front() == '.') query.type.erase(0, 1);  // ".png" as "png"
  // The joined name is what reaches the disk, so it is checked as well as its parts. An empty name
  // skips the next check, which leaves this one to judge a result such as ".png".
  if (needsName && !IsPlainName(FileName(query.name, query.type))) return std::nullopt;
  if (!query.name.empty() && !IsPlainName(query.name)) return std::nullopt;
  if (!query.type.empty() && !IsPlainName(query.type)) return std::nullopt;
  if (!IsContainedSubpath(query.subdir)) return std::nullopt;
  return query;
}

// The folders for a caller's localization name; nothing when the name is unsafe.
std::optional<std::vector<std::string>> CheckedFolders(const Bundle &bundle, CFStringRef localization) {
  std::string name;
  if (!ArgumentText(localization, &name)) return std::nullopt;
  // An empty list is not a refusal: for a null or empty localization the search still covers the
  // non-localized directory. A refused name returns nullopt, which the callers turn into a miss.
  if (name.empty()) return std::vector<std::string>();
  if (!IsPlainName(name)) return std::nullopt;
  return FoldersFor(bundle, name);
}

// The URL of the first resource found, told whether it is a directory by the
// look-up itself: each candidate is asked about once.
CFURLRef UrlOfResource(const Bundle &bundle, const ResourceQuery &query,
                       const std::vector<std::string> &folders) {
  bool isDirectory = false;
  const std::optional<std::string> path = FindResource(bundle, query, folders, &isDirectory);
  return path ? MakeFileUrl(*path, isDirectory) : nullptr;
}

// An empty list gives an empty array, which CopyResourceUrls also uses as its answer for refused
// arguments; null comes back only when the array cannot be made. The caller owns the array.
CFArrayRef ArrayOfFiles(const std::vector<std::string> &paths) {
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (array == nullptr) return nullptr;
  for (const std::string &path : paths) {
    Owned<CFURLRef> url(MakeFileUrl(path, IsDirectory(path)));
    // The array's callbacks take their own retain, and `url` drops the first one at the end of
    // each turn. A path that yields no URL is left out.
    if (url) CFArrayAppendValue(array, url.get());
  }
  return array;
}

// `localization` has three cases. A null pointer means the caller named none, so the bundle's own
// list is searched; a pointer to a null or empty string limits the search to the non-localized
// directory; a pointer to a name searches that directory, then the folders for the name.
CFURLRef CopyResourceUrl(CFBundleRef ref, CFStringRef name, CFStringRef type, CFStringRef subdir,
                         const CFStringRef *localization) {
  Bundle *bundle = AsBundle(ref);
  // A null name is refused here because CheckedQuery would read it as empty and go on to look up
  // the type alone.
  if (bundle == nullptr || name == nullptr) return nullptr;
  UncountedScope quiet;
  std::optional<ResourceQuery> query = CheckedQuery(name, type, subdir, true);
  if (!query) return nullptr;
  if (localization == nullptr) return UrlOfResource(*bundle, *query, bundle->localizations());
  std::optional<std::vector<std::string>> folders = CheckedFolders(*bundle, *localization);
  return folders ? UrlOfResource(*bundle, *query, *folders) : nullptr;
}

// Reads `localization` as CopyResourceUrl does, but answers a miss with an empty array where that
// one gives null.
CFArrayRef CopyResourceUrls(CFBundleRef ref, CFStringRef type, CFStringRef subdir,
                            const CFStringRef *localization) {
  Bundle *bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  UncountedScope quiet;
  // No name is asked for: the query's name stays empty, and FindResources does not read it.
  std::optional<ResourceQuery> query = CheckedQuery(nullptr, type, subdir, false);
  // An unsafe argument finds nothing: an empty array, as for any other miss.
  if (!query) return ArrayOfFiles({});
  if (localization == nullptr) return ArrayOfFiles(FindResources(*bundle, *query, bundle->localizations()));
  std::optional<std::vector<std::string>> folders = CheckedFolders(*bundle, *localization);
  return ArrayOfFiles(folders ? FindResources(*bundle, *query, *folders) : std::vector<std::string>());
}

}  // namespace

// For subdir "img" and folders {"en"} the result is the resources directory's "img", then
// "en.lproj/img". Nothing is checked on disk here, and the order decides which of two equal names
// wins in both finders.
std::vector<std::string> SearchDirectories(const Bundle &bundle, const std::string &subdir,
                                           const std::vector<std::string> &folders) {
  const std::string resources = bundle.PathOf(Place::kResources);
  std::vector<std::string> directories{JoinPath(resources, subdir)};
  for (const std::string &folder : folders) {
    directories.push_back(JoinPath(JoinPath(resources, folder + "." + kLprojExtension), subdir));
  }
  return directories;
}

std::optional<std::string> FindResource(const Bundle &bundle, const ResourceQuery &query,
                                        const std::vector<std::string> &folders, bool *isDirectory) {
  const std::string file = FileName(query.name, query.type);
  for (const std::string &directory : SearchDirectories(bundle, query.subdir, folders)) {
    const std::string path = JoinPath(directory, file);
    // One stat per candidate: a file system call costs more than all the rest.
    struct stat info;
    // stat follows links, so a link to a file counts as that file. A failed stat or another kind
    // of entry, such as a socket, moves the search on to the next directory.
    if (stat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) continue;
    if (isDirectory != nullptr) *isDirectory = S_ISDIR(info.st_mode);
    return path;
  }
  return std::nullopt;
}

// `seen` holds bare entry names, since full paths differ between directories and would hide
// nothing: "a.png" in the resources directory keeps out the one in "en.lproj".
std::vector<std::string> FindResources(const Bundle &bundle, const ResourceQuery &query,
                                       const std::vector<std::string> &folders) {
  std::vector<std::string> paths;
  std::vector<std::string> seen;
  for (const std::string &directory : SearchDirectories(bundle, query.subdir, folders)) {
    for (const std::string &entry : ListDirectory(directory)) {
      const std::string path = JoinPath(directory, entry);
      const std::string extension = ExtensionOf(entry);
      // Comes before the type filter, so asking for type "lproj" does not list the folders either.
      // The extension is tested first to spare other entries the IsDirectory call; a plain file
      // with this extension is still listed.
      if (extension == kLprojExtension && IsDirectory(path)) continue;
      if (!query.type.empty() && extension != query.type) continue;
      if (std::find(seen.begin(), seen.end(), entry) != seen.end()) continue;
      seen.push_back(entry);
      paths.push_back(path);
    }
  }
  return paths;
}

std::vector<std::string> FoldersFor(const Bundle &bundle, const std::string &localization) {
  return OrderLocalizations({localization}, AvailableLocalizations(bundle.PathOf(Place::kResources)));
}

// Names come in the order ListDirectory gives them, not in order of preference; FoldersFor passes
// them through OrderLocalizations for that.
std::vector<std::string> AvailableLocalizations(const std::string &resourcesPath) {
  std::vector<std::string> names;
  for (const std::string &entry : ListDirectory(resourcesPath)) {
    if (ExtensionOf(entry) != kLprojExtension || !IsDirectory(JoinPath(resourcesPath, entry))) continue;
    // "en.lproj" has 8 characters: less 1 for the dot and 5 for the extension leaves 2, "en". The
    // extension test above keeps the subtraction from going below zero.
    names.push_back(entry.substr(0, entry.size() - 1 - std::string(kLprojExtension).size()));
  }
  return names;
}

}  // namespace cfstandin::bundle

using cfstandin::bundle::CopyResourceUrl;
using cfstandin::bundle::CopyResourceUrls;

extern "C" {

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
  CFSTANDIN_COUNT_CALL();
  return CopyResourceUrl(bundle, resourceName, resourceType, subDirName, nullptr);
}

// The address of the parameter is passed, so it is non-null even when the caller's string is null;
// that sets this call apart from CFBundleCopyResourceURL.
CFURLRef CFBundleCopyResourceURLForLocalization(CFBundleRef bundle, CFStringRef resourceName,
                                                CFStringRef resourceType, CFStringRef subDirName,
                                                CFStringRef localizationName) {
  CFSTANDIN_COUNT_CALL();
  return CopyResourceUrl(bundle, resourceName, resourceType, subDirName, &localizationName);
}

CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType,
                                          CFStringRef subDirName) {
  CFSTANDIN_COUNT_CALL();
  return CopyResourceUrls(bundle, resourceType, subDirName, nullptr);
}

CFArrayRef CFBundleCopyResourceURLsOfTypeForLocalization(CFBundleRef bundle, CFStringRef resourceType,
                                                         CFStringRef subDirName,
                                                         CFStringRef localizationName) {
  CFSTANDIN_COUNT_CALL();
  return CopyResourceUrls(bundle, resourceType, subDirName, &localizationName);
}

// Lists the folders present on disk, not the bundle's localizations() that the resource search
// uses by default.
CFArrayRef CFBundleCopyBundleLocalizations(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::bundle::Bundle *object = cfstandin::bundle::AsBundle(bundle);
  if (object == nullptr) return nullptr;
  cfstandin::UncountedScope quiet;
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (array == nullptr) return nullptr;
  for (const std::string &name :
       cfstandin::bundle::AvailableLocalizations(object->PathOf(cfstandin::bundle::Place::kResources))) {
    cfstandin::Owned<CFStringRef> string(cfstandin::bundle::NewStringFromText(name));
    if (string) CFArrayAppendValue(array, string.get());
  }
  return array;
}

}  // extern "C"
