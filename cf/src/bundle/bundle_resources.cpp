// Resource lookup: the search plan, the three kinds of answer (by name, first
// of a type, first of all) and the arrays. The caller's names and folders are
// used as given, as the framework uses them: only the depth of the
// subdirectory argument is checked. Every folder is read once per bundle; a
// lookup costs hash probes, an array one pass over what it lists.
#include "bundle/bundle_resources.h"

#include <CoreFoundation/CFBundle.h>

#include <atomic>
#include <map>
#include <memory>
#include <unordered_set>

#include "bundle/bundle_cf_helpers.h"
#include "bundle/bundle_files.h"
#include "bundle/bundle_object.h"
#include "bundle/localization.h"
#include "runtime/url_syntax.h"

namespace cfstandin::bundle {
namespace {

// The framework's way of putting a "/" before a further part: none after an
// empty path or after a lone "/", else always (so "a/" + "b" is "a//b").
std::string AppendPart(const std::string &path, const std::string &part) {
  if (path.empty()) return part;
  if (path == "/") return path + part;
  return path + "/" + part;
}

// A folder's part of the paths of its entries: "" or the folder and one "/".
std::string EntryPrefix(const std::string &folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

// One folder a lookup reads: its path below the resources directory as the
// framework opens it, and the part its entries' paths begin with
// ("de.lproj/Images/").
struct PlanFolder {
  std::string path;
  std::string prefix;
};

PlanFolder NonLocalized(const std::string &subdir) { return PlanFolder{subdir, EntryPrefix(subdir)}; }

PlanFolder Localized(const std::string &language, const std::string &subdir) {
  const std::string lproj = language + kLprojSuffix;
  return PlanFolder{subdir.empty() ? lproj : AppendPart(lproj, subdir), lproj + "/" + EntryPrefix(subdir)};
}

// The folders a lookup goes through: the non-localized one first; those
// before `fullEnd` list every entry of a type, those after only add a type
// that none before them had.
struct SearchPlan {
  std::vector<PlanFolder> folders;
  size_t fullEnd = 1;
  // Each folder's index once asked for: the bundle keeps its indices for its
  // life, so a kept plan finds them without the bundle's lock.
  std::unique_ptr<std::atomic<const FolderIndex *>[]> indices;

  // Call once the folders are all in.
  void Complete() { indices.reset(new std::atomic<const FolderIndex *>[folders.size()]()); }
  const FolderIndex &IndexOf(const Bundle &bundle, size_t i) const {
    const FolderIndex *index = indices[i].load(std::memory_order_acquire);
    if (index == nullptr) {
      index = bundle.Folder(folders[i].path).get();
      indices[i].store(index, std::memory_order_release);
    }
    return *index;
  }
};

SearchPlan UsualPlan(const Bundle &bundle, const std::string &subdir) {
  SearchPlan plan;
  plan.folders.push_back(NonLocalized(subdir));
  const std::vector<std::string> &languages = bundle.searchLanguages();
  // Each folder once; a set, so that thousands of languages stay linear.
  std::unordered_set<std::string> seen{plan.folders.front().path};
  auto add = [&](const std::string &language) {
    // A name from the bundle's own info file does not lead out of it.
    if (!IsPlainName(language)) return;
    PlanFolder folder = Localized(language, subdir);
    if (seen.insert(folder.path).second) plan.folders.push_back(std::move(folder));
  };
  // The first language, then Base, then the rest.
  if (!languages.empty()) add(languages.front());
  add(kBaseLocalization);
  plan.fullEnd = plan.folders.size();
  for (size_t i = 1; i < languages.size(); ++i) add(languages[i]);
  plan.Complete();
  return plan;
}

// The non-localized folder and the one localization's (none when empty).
SearchPlan LocalizationPlan(const std::string &subdir, const std::string &localization) {
  SearchPlan plan;
  plan.folders.push_back(NonLocalized(subdir));
  if (!localization.empty()) plan.folders.push_back(Localized(localization, subdir));
  plan.fullEnd = plan.folders.size();
  plan.Complete();
  return plan;
}

// An entry found, with the folder index that holds it.
struct Hit {
  const PlanFolder *folder;  // in the plan, which outlives the hit
  const FolderEntry *found;  // in an index the bundle keeps
  const FolderEntry &entry() const { return *found; }
  // The path below the resources directory, as the framework files it: a
  // directory's ends with "/".
  std::string RelativePath() const {
    std::string path;
    path.reserve(folder->prefix.size() + entry().name.size() + 1);
    path.append(folder->prefix).append(entry().name);
    if (entry().isDirectory) path.push_back('/');
    return path;
  }
};

std::optional<Hit> FindByName(const Bundle &bundle, const SearchPlan &plan, const std::string &key) {
  for (size_t i = 0; i < plan.folders.size(); ++i) {
    if (const FolderEntry *found = plan.IndexOf(bundle, i).Find(key)) return Hit{&plan.folders[i], found};
  }
  return std::nullopt;
}

std::vector<Hit> ListOfType(const Bundle &bundle, const SearchPlan &plan, const std::string &type) {
  std::vector<Hit> hits;
  bool typeSeen = false;
  for (size_t i = 0; i < plan.folders.size(); ++i) {
    const std::vector<const FolderEntry *> *found = plan.IndexOf(bundle, i).OfType(type);
    if (found == nullptr) continue;
    const bool firstTier = i > 0 && i < plan.fullEnd;
    if (i >= plan.fullEnd && typeSeen) continue;
    typeSeen = typeSeen || firstTier;
    for (const FolderEntry *entry : *found) hits.push_back(Hit{&plan.folders[i], entry});
  }
  return hits;
}

// The non-localized entries, then those of the first localized folder that has any.
std::vector<Hit> ListOfAll(const Bundle &bundle, const SearchPlan &plan) {
  std::vector<Hit> hits;
  for (size_t i = 0; i < plan.folders.size(); ++i) {
    const FolderIndex &index = plan.IndexOf(bundle, i);
    for (const FolderEntry *entry : index.entries()) hits.push_back(Hit{&plan.folders[i], entry});
    if (i > 0 && !index.entries().empty()) break;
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

// A lookup as the caller put it, split as the framework splits it.
struct Query {
  std::string key;   // the file name asked for; "" when no name was given
  std::string type;  // without its leading dot; "" when none was given
  bool typeGiven = false;
  std::string subdir;  // the subdirectory with the name's own folder part
};

// The framework's only check: the subdirectory argument, split at "/", may
// not climb above where it starts ("." and a leading empty part count
// nothing, ".." one down, any other part one up). The name's own folder part
// is not checked.
bool StaysInside(const std::string &subdir) {
  int depth = 0;
  size_t start = 0;
  for (bool first = true; start <= subdir.size(); first = false) {
    size_t end = subdir.find('/', start);
    if (end == std::string::npos) end = subdir.size();
    const std::string_view part(subdir.data() + start, end - start);
    start = end + 1;
    if ((first && part.empty()) || part == ".") continue;
    depth += part == ".." ? -1 : 1;
    if (depth < 0) return false;
  }
  return true;
}

std::optional<Query> MakeQuery(const std::string &name, const std::string &type, const std::string &subdir) {
  // A NUL cannot be in any path.
  for (const std::string *text : {&name, &type, &subdir}) {
    if (text->find('\0') != std::string::npos) return std::nullopt;
  }
  if (!StaysInside(subdir)) return std::nullopt;
  // The name's last part is the file; what comes before its last "/" is a
  // further subdirectory ("/Foo" has none). A name ending in "/" ("Images/")
  // names the entry of the folder part's name inside that folder.
  std::string base = name;
  std::string inner;
  if (name.size() >= 2) {
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      base = name.substr(slash + 1);
      if (slash > 0) inner = name.substr(0, slash);
      if (slash > 0 && base.empty()) base = inner;
    }
  }
  Query query;
  query.subdir = subdir.empty() ? inner : inner.empty() ? subdir : AppendPart(subdir, inner);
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
// The usual plan; the one without a subdirectory is made once per bundle, so
// a repeated lookup builds no folder names.
std::shared_ptr<const SearchPlan> UsualPlanOf(const Bundle &bundle, const std::string &subdir) {
  if (!subdir.empty()) return std::make_shared<const SearchPlan>(UsualPlan(bundle, subdir));
  return std::static_pointer_cast<const SearchPlan>(bundle.UsualPlan([&] {
    return std::shared_ptr<const void>(std::make_shared<const SearchPlan>(UsualPlan(bundle, "")));
  }));
}

// Null when the localization argument is no usable text.
std::shared_ptr<const SearchPlan> PlanFor(const Bundle &bundle, const Query &query,
                                          const CFStringRef *localization) {
  if (localization == nullptr) return UsualPlanOf(bundle, query.subdir);
  std::string name;
  if (!ArgumentText(*localization, &name) || name.find('\0') != std::string::npos) return nullptr;
  return std::make_shared<const SearchPlan>(LocalizationPlan(query.subdir, name));
}

// URLs of hits relative to the folder of their last part, as the framework
// makes them: the path below the resources directory is cut at its last "/"
// (a directory's own "/" aside); the front part names the base URL, one per
// front part.
class RelativeUrls {
 public:
  explicit RelativeUrls(std::string resources) : resources_(std::move(resources)) {}
  CFURLRef Make(const Hit &hit) {
    const std::string path = hit.RelativePath();
    const size_t slash = path.size() < 2 ? std::string::npos : path.rfind('/', path.size() - 2);
    const std::string front = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    auto found = bases_.find(front);
    if (found == bases_.end()) {
      const std::string folder = slash == std::string::npos ? resources_ : resources_ + "/" + front;
      found = bases_.emplace(front, Owned<CFURLRef>(MakeFileUrl(folder, true))).first;
    }
    if (!found->second) return nullptr;
    std::string text = EscapePath(last, true);
    // "a:b" would read as a scheme.
    if (last.find(':') != std::string::npos) text = "./" + text;
    Owned<CFStringRef> string(NewStringFromText(text));
    return string ? CFURLCreateWithString(nullptr, string.get(), found->second.get()) : nullptr;
  }

 private:
  const std::string resources_;
  std::map<std::string, Owned<CFURLRef>> bases_;
};

// A hit by name: the absolute URL of the resources directory's path with the
// entry's path after it, dots and doubled "/" as they came.
std::string AbsolutePathOf(const Bundle &bundle, const Hit &hit) {
  return bundle.PathOf(Place::kResources) + "/" + hit.RelativePath();
}

CFURLRef AbsoluteUrl(const Bundle &bundle, const Hit &hit) {
  return MakeFileUrl(AbsolutePathOf(bundle, hit), hit.entry().isDirectory);
}

CFArrayRef NewEmptyArray() { return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks); }

CFURLRef CopyResourceUrl(CFBundleRef ref, CFStringRef name, CFStringRef type, CFStringRef subdir,
                         const CFStringRef *localization) {
  Bundle *bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  UncountedScope quiet;
  std::optional<Query> query = CheckedQuery(name, type, subdir);
  if (!query) return nullptr;
  std::shared_ptr<const SearchPlan> plan = PlanFor(*bundle, *query, localization);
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
  std::shared_ptr<const SearchPlan> plan = query ? PlanFor(*bundle, *query, localization) : nullptr;
  // A subdirectory that climbs out, or a type that is only a dot, finds
  // nothing: an empty array, as for any other miss.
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
  const std::shared_ptr<const SearchPlan> plan = UsualPlanOf(bundle, query->subdir);
  std::optional<Hit> hit = FindByName(bundle, *plan, query->key);
  if (!hit) return std::nullopt;
  return AbsolutePathOf(bundle, *hit);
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

}  // extern "C"
