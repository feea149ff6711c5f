// Resource lookup: the search plan, the three kinds of answer (by name, first
// of a type, first of all) and the arrays. Names, types, subdirectories and
// localizations from the caller are checked so that no lookup leaves the
// bundle. Every folder is read once per bundle; a lookup costs hash probes,
// an array one pass over what it lists.
#include "bundle_resources.h"

#include <CoreFoundation/CFBundle.h>

#include <map>
#include <memory>

#include "bundle_files.h"
#include "bundle_object.h"
#include "url_syntax.h"

namespace cfstandin::bundle {
namespace {

constexpr const char *kLprojSuffix = ".lproj";
constexpr const char *kBaseLocalization = "Base";

std::string JoinRelative(const std::string &a, const std::string &b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "/" + b;
}

// The folders a lookup goes through, below the resources directory: the
// non-localized one first; those before `fullEnd` list every entry of a type,
// those after only add a type that none before them had.
struct SearchPlan {
  std::vector<std::string> folders;
  size_t fullEnd = 1;
};

SearchPlan UsualPlan(const Bundle &bundle, const std::string &subdir) {
  SearchPlan plan;
  plan.folders.push_back(subdir);
  const std::vector<std::string> &languages = bundle.searchLanguages();
  auto add = [&](const std::string &language) {
    // A name from the info file must not lead out of the bundle either.
    if (!IsPlainName(language)) return;
    const std::string folder = JoinRelative(language + kLprojSuffix, subdir);
    for (const std::string &existing : plan.folders) {
      if (existing == folder) return;
    }
    plan.folders.push_back(folder);
  };
  // The first language, then Base, then the rest.
  if (!languages.empty()) add(languages.front());
  add(kBaseLocalization);
  plan.fullEnd = plan.folders.size();
  for (size_t i = 1; i < languages.size(); ++i) add(languages[i]);
  return plan;
}

// The non-localized folder and the one localization's (none when empty).
SearchPlan LocalizationPlan(const std::string &subdir, const std::string &localization) {
  SearchPlan plan;
  plan.folders.push_back(subdir);
  if (!localization.empty()) plan.folders.push_back(JoinRelative(localization + kLprojSuffix, subdir));
  plan.fullEnd = plan.folders.size();
  return plan;
}

// An entry found, with the folder index that holds it.
struct Hit {
  std::string folder;
  std::shared_ptr<const FolderIndex> index;
  size_t position;
  const DirectoryEntry &entry() const { return index->entries()[position]; }
};

std::optional<Hit> FindByName(const Bundle &bundle, const SearchPlan &plan, const std::string &key) {
  for (const std::string &folder : plan.folders) {
    std::shared_ptr<const FolderIndex> index = bundle.Folder(folder);
    if (std::optional<size_t> position = index->Find(key)) return Hit{folder, std::move(index), *position};
  }
  return std::nullopt;
}

std::vector<Hit> ListOfType(const Bundle &bundle, const SearchPlan &plan, const std::string &type) {
  std::vector<Hit> hits;
  bool typeSeen = false;
  for (size_t i = 0; i < plan.folders.size(); ++i) {
    std::shared_ptr<const FolderIndex> index = bundle.Folder(plan.folders[i]);
    const std::vector<size_t> *found = index->OfType(type);
    if (found == nullptr) continue;
    const bool firstTier = i > 0 && i < plan.fullEnd;
    if (i >= plan.fullEnd && typeSeen) continue;
    typeSeen = typeSeen || firstTier;
    for (size_t position : *found) hits.push_back(Hit{plan.folders[i], index, position});
  }
  return hits;
}

// The non-localized entries, then those of the first localized folder that has any.
std::vector<Hit> ListOfAll(const Bundle &bundle, const SearchPlan &plan) {
  std::vector<Hit> hits;
  for (size_t i = 0; i < plan.folders.size(); ++i) {
    std::shared_ptr<const FolderIndex> index = bundle.Folder(plan.folders[i]);
    for (size_t position = 0; position < index->entries().size(); ++position)
      hits.push_back(Hit{plan.folders[i], index, position});
    if (i > 0 && !index->entries().empty()) break;
  }
  return hits;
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

// A lookup as the caller put it, checked and split.
struct Query {
  std::string key;   // the file name asked for; "" when no name was given
  std::string type;  // without its leading dot; "" when none was given
  bool typeGiven = false;
  std::string subdir;  // the subdirectory with the name's own folder part
};

std::optional<Query> MakeQuery(const std::string &name, const std::string &type, const std::string &subdir) {
  if (!IsContainedName(name) || type.find('/') != std::string::npos || type.find('\0') != std::string::npos)
    return std::nullopt;
  std::optional<std::string> folder = NormalizedSubpath(subdir);
  if (!folder) return std::nullopt;
  Query query;
  std::string base = name;
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    std::optional<std::string> inner = NormalizedSubpath(name.substr(0, slash));
    if (!inner) return std::nullopt;
    *folder = JoinRelative(*folder, *inner);
    base = name.substr(slash + 1);
  }
  query.subdir = *folder;
  query.typeGiven = !type.empty();
  query.type = !type.empty() && type.front() == '.' ? type.substr(1) : type;
  if (!base.empty()) query.key = base + (!query.typeGiven ? "" : type.front() == '.' ? type : "." + type);
  return query;
}

std::optional<Query> CheckedQuery(CFStringRef name, CFStringRef type, CFStringRef subdir) {
  std::string nameText, typeText, subdirText;
  if (!ArgumentText(name, &nameText) || !ArgumentText(type, &typeText) || !ArgumentText(subdir, &subdirText))
    return std::nullopt;
  return MakeQuery(nameText, typeText, subdirText);
}

// The plan for a query: the usual one, or the given localization's.
std::optional<SearchPlan> PlanFor(const Bundle &bundle, const Query &query, const CFStringRef *localization) {
  if (localization == nullptr) return UsualPlan(bundle, query.subdir);
  std::string name;
  if (!ArgumentText(*localization, &name)) return std::nullopt;
  if (!name.empty() && !IsPlainName(name)) return std::nullopt;
  return LocalizationPlan(query.subdir, name);
}

// URLs of hits relative to their folder, one base URL per folder.
class RelativeUrls {
 public:
  explicit RelativeUrls(std::string resources) : resources_(std::move(resources)) {}
  CFURLRef Make(const Hit &hit) {
    auto found = bases_.find(hit.folder);
    if (found == bases_.end())
      found = bases_.emplace(hit.folder, Owned<CFURLRef>(MakeFileUrl(JoinPath(resources_, hit.folder), true)))
                  .first;
    if (!found->second) return nullptr;
    const DirectoryEntry &entry = hit.entry();
    std::string text = EscapePath(entry.name, false);
    // "a:b" would read as a scheme.
    if (entry.name.find(':') != std::string::npos) text = "./" + text;
    if (entry.isDirectory) text += '/';
    Owned<CFStringRef> string(NewStringFromText(text));
    return string ? CFURLCreateWithString(nullptr, string.get(), found->second.get()) : nullptr;
  }

 private:
  const std::string resources_;
  std::map<std::string, Owned<CFURLRef>> bases_;
};

CFURLRef AbsoluteUrl(const Bundle &bundle, const Hit &hit) {
  const std::string path =
      JoinPath(bundle.PathOf(Place::kResources), JoinRelative(hit.folder, hit.entry().name));
  return MakeFileUrl(path, hit.entry().isDirectory);
}

CFArrayRef NewEmptyArray() { return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks); }

CFURLRef CopyResourceUrl(CFBundleRef ref, CFStringRef name, CFStringRef type, CFStringRef subdir,
                         const CFStringRef *localization) {
  Bundle *bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  UncountedScope quiet;
  std::optional<Query> query = CheckedQuery(name, type, subdir);
  if (!query) return nullptr;
  std::optional<SearchPlan> plan = PlanFor(*bundle, *query, localization);
  if (!plan) return nullptr;
  if (!query->key.empty()) {
    std::optional<Hit> hit = FindByName(*bundle, *plan, query->key);
    return hit ? AbsoluteUrl(*bundle, *hit) : nullptr;
  }
  // A type alone (or nothing at all) gives the first such entry, relative.
  if (query->typeGiven && query->type.empty()) return nullptr;
  std::vector<Hit> hits =
      query->typeGiven ? ListOfType(*bundle, *plan, query->type) : ListOfAll(*bundle, *plan);
  if (hits.empty()) return nullptr;
  return RelativeUrls(bundle->PathOf(Place::kResources)).Make(hits.front());
}

CFArrayRef CopyResourceUrls(CFBundleRef ref, CFStringRef type, CFStringRef subdir,
                            const CFStringRef *localization) {
  Bundle *bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  UncountedScope quiet;
  std::optional<Query> query = CheckedQuery(nullptr, type, subdir);
  std::optional<SearchPlan> plan = query ? PlanFor(*bundle, *query, localization) : std::nullopt;
  // An unsafe argument, or a type that is only a dot, finds nothing: an empty
  // array, as for any other miss.
  if (!plan || (query->typeGiven && query->type.empty())) return NewEmptyArray();
  const std::vector<Hit> hits =
      query->typeGiven ? ListOfType(*bundle, *plan, query->type) : ListOfAll(*bundle, *plan);
  std::vector<const void *> urls;
  urls.reserve(hits.size());
  RelativeUrls maker(bundle->PathOf(Place::kResources));
  for (const Hit &hit : hits) {
    if (CFURLRef url = maker.Make(hit)) urls.push_back(url);
  }
  CFArrayRef array = CFArrayCreate(nullptr, urls.data(), CFIndex(urls.size()), &kCFTypeArrayCallBacks);
  for (const void *url : urls) CFRelease(url);
  return array;
}

}  // namespace

std::optional<std::string> FindResourcePath(const Bundle &bundle, const std::string &name,
                                            const std::string &type) {
  std::optional<Query> query = MakeQuery(name, type, "");
  if (!query || query->key.empty()) return std::nullopt;
  std::optional<Hit> hit = FindByName(bundle, UsualPlan(bundle, query->subdir), query->key);
  if (!hit) return std::nullopt;
  return JoinPath(bundle.PathOf(Place::kResources), JoinRelative(hit->folder, hit->entry().name));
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

CFArrayRef CFBundleCopyBundleLocalizations(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::bundle::Bundle *object = cfstandin::bundle::AsBundle(bundle);
  if (object == nullptr) return nullptr;
  cfstandin::UncountedScope quiet;
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (array == nullptr) return nullptr;
  for (const std::string &name : object->localizations()) {
    cfstandin::Owned<CFStringRef> string(cfstandin::bundle::NewStringFromText(name));
    if (string) CFArrayAppendValue(array, string.get());
  }
  return array;
}

}  // extern "C"
