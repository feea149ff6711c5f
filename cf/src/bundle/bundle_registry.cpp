// The registry of live bundles (weak entries keyed by path as given and filed
// by identifier, under one lock), bundle creation, the main bundle and the
// bundle-set queries.
#include "bundle/bundle_registry.h"

#include <CoreFoundation/CFBundle.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "bundle/bundle_cf_helpers.h"
#include "bundle/bundle_files.h"
#include "bundle/bundle_object.h"
#include "bundle/bundle_version.h"
#include "runtime/array_adopt.h"
#include "runtime/file_paths.h"
#include "runtime/quick_lock.h"

namespace cfstandin::bundle {
namespace {

struct Registry {
  QuickLock lock;
  // Weak: an entry does not keep its bundle alive; the bundle removes it as it
  // dies. Keyed by path; the value is the bundle's place in `bundles`.
  std::unordered_map<std::string, size_t> places;
  // The same bundles side by side, so listing them all walks one array rather
  // than the map's nodes.
  std::vector<Bundle *> bundles;
  // The bundles of each identifier they were made with (weak too).
  std::unordered_multimap<std::string, Bundle *> byIdentifier;
};

// Bundles looked at ahead of the one being retained while listing them all.
constexpr size_t kPrefetchDistance = 16;

Registry &TheRegistry() {
  static Registry *registry = new Registry;  // bundles may die during exit: never destroyed
  return *registry;
}

constexpr const char *kExecutableFolder = "/Contents/MacOS";

// The directory of the running executable, or of the bundle that holds it.
std::string MainBundlePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  std::string path(buffer, size_t(length));
  path = path.substr(0, path.rfind('/'));
  const std::string folder = kExecutableFolder;
  if (path.size() > folder.size() && path.compare(path.size() - folder.size(), folder.size(), folder) == 0) {
    path.erase(path.size() - folder.size());
  }
  return path.empty() ? "/" : path;
}

CFBundleRef MainBundle() {
  // Made once and kept for the life of the process, as the framework does.
  static const CFBundleRef main = [] {
    UncountedScope quiet;
    const std::string path = MainBundlePath();
    return path.empty() ? nullptr : BundleForPath(path);
  }();
  return main;
}

// The reference a caller is handed for a bundle.
CFBundleRef RefOf(Bundle *bundle) { return static_cast<CFBundleRef>(const_cast<void *>(ToRef(bundle))); }

// The type of CFBundleCreateBundlesFromDirectory: the end of the name after a
// dot ("x.tar.gz" has "gz" and "tar.gz"); any name when there is no type.
bool HasExtension(const std::string &name, const std::optional<std::string> &type) {
  if (!type) return true;
  const std::string wanted = !type->empty() && type->front() == '.' ? *type : "." + *type;
  return wanted.size() > 1 && name.size() > wanted.size() &&
         name.compare(name.size() - wanted.size(), wanted.size(), wanted) == 0;
}

// Of the live bundles made with `identifier`, the one of the highest version
// (of equal ones, the newest), retained; null when none is. Under the lock,
// so nothing is released here: a last release would take the lock again.
Bundle *RetainBestFiledUnder(Registry &registry, const std::string &identifier) {
  auto [begin, end] = registry.byIdentifier.equal_range(identifier);
  if (begin == end) return nullptr;
  std::vector<std::pair<UInt32, Bundle *>> ranked;
  for (auto filed = begin; filed != end; ++filed)
    ranked.emplace_back(VersionNumberOfInfo(filed->second->info()), filed->second);
  std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
    return a.first != b.first ? a.first > b.first : a.second->serial() > b.second->serial();
  });
  // One whose last release is under way is passed over.
  for (const auto &[version, candidate] : ranked) {
    if (candidate->TryRetain()) return candidate;
  }
  return nullptr;
}

void Enter(Registry &registry, Bundle *bundle, std::unordered_map<std::string, size_t>::iterator found) {
  if (found != registry.places.end()) {
    registry.bundles[found->second] = bundle;
  } else {
    // Room first, so the two never disagree if memory runs out.
    if (registry.bundles.size() == registry.bundles.capacity())
      registry.bundles.reserve(std::max<size_t>(16, 2 * registry.bundles.size()));
    registry.places.emplace(bundle->path(), registry.bundles.size());
    registry.bundles.push_back(bundle);
  }
  if (bundle->hasIdentifier()) registry.byIdentifier.emplace(bundle->identifier(), bundle);
}

}  // namespace

CFBundleRef BundleForPath(const std::string &path, CFURLRef given) {
  // A bundle whose inner paths could not all be named is no bundle at all,
  // rather than one that finds some of its files and not others.
  if (path.empty() || path.size() + kLongestInnerPath >= PATH_MAX) return nullptr;
  Registry &registry = TheRegistry();
  std::unique_lock<QuickLock> guard(registry.lock);
  auto found = registry.places.find(path);
  // A live bundle is handed out without asking the disk again. One whose last
  // release is under way has a count of zero: it is not handed out again; a
  // new one takes its place and its destructor leaves ours.
  if (found != registry.places.end() && registry.bundles[found->second]->TryRetain()) {
    return RefOf(registry.bundles[found->second]);
  }
  const std::optional<Layout> layout = DetectLayout(path);
  if (!layout) return nullptr;
  // Made under the lock, so a new bundle's files are read once however many
  // threads ask for it at the same time.
  Bundle *bundle = new Bundle(path, *layout, given);
  // Another spelling of a live bundle's folder ("/a/../A.bundle", a link):
  // the framework gives the live bundle of the new one's identifier when it is
  // the same folder on disk, and lets the new one go.
  Bundle *other = bundle->hasIdentifier() ? RetainBestFiledUnder(registry, bundle->identifier()) : nullptr;
  Bundle *result = bundle;
  Bundle *unused = other;
  if (other != nullptr && SameFile(other->path(), path)) {
    result = other;
    unused = bundle;
  } else {
    Enter(registry, bundle, found);
  }
  // Let go outside the lock: a bundle's end takes it.
  guard.unlock();
  if (unused != nullptr) ReleaseObject(RefOf(unused));
  return RefOf(result);
}

void ForgetBundle(const std::string &path, const Bundle *bundle) {
  Registry &registry = TheRegistry();
  std::lock_guard<QuickLock> guard(registry.lock);
  if (bundle->hasIdentifier()) {
    auto [begin, end] = registry.byIdentifier.equal_range(bundle->identifier());
    for (auto filed = begin; filed != end; ++filed) {
      if (filed->second == bundle) {
        registry.byIdentifier.erase(filed);
        break;
      }
    }
  }
  auto found = registry.places.find(path);
  if (found == registry.places.end() || registry.bundles[found->second] != bundle) return;
  // The last bundle moves into the place that frees up.
  const size_t place = found->second;
  if (place + 1 != registry.bundles.size()) {
    Bundle *moved = registry.bundles.back();
    registry.bundles[place] = moved;
    registry.places.find(moved->path())->second = place;
  }
  registry.bundles.pop_back();
  registry.places.erase(found);
}

void RetainLiveBundles(CFBundleRef first, std::vector<const void *> &bundles) {
  bundles.clear();
  Registry &registry = TheRegistry();
  std::lock_guard<QuickLock> guard(registry.lock);
  // Walked through local pointers, so each retain (an atomic step) is not
  // followed by a fresh read of the registry's vector.
  Bundle *const *each = registry.bundles.data();
  Bundle *const *const end = each + registry.bundles.size();
  // Room for all first: no bundle is retained and then lost to a failed growth.
  bundles.reserve(registry.bundles.size() + 1);
  Bundle *const skipped = first != nullptr ? As<Bundle>(first) : nullptr;
  if (skipped != nullptr) {
    skipped->Retain();  // the main bundle: kept for the life of the process
    bundles.push_back(first);
  }
  auto take = [&](Bundle *each) {
    if (each != skipped && each->TryRetain()) bundles.push_back(RefOf(each));
  };
  // The retain count is what each step touches: fetch it ahead while there
  // are bundles ahead, then take the last ones.
  Bundle *const *const lastAhead = end - std::min<size_t>(registry.bundles.size(), kPrefetchDistance);
  for (; each < lastAhead; ++each) {
    __builtin_prefetch(each[kPrefetchDistance], 1);
    take(*each);
  }
  for (; each < end; ++each) take(*each);
}

CFBundleRef BestWithIdentifier(CFStringRef identifier) {
  // Bundles are filed by the identifier they were made with, as the framework
  // keeps its table: the cost does not grow with the number of live bundles.
  // An identifier that is no UTF-8 text names no bundle that was filed.
  const std::optional<std::string> key = Utf8OfString(identifier);
  if (!key) return nullptr;
  Registry &registry = TheRegistry();
  std::lock_guard<QuickLock> guard(registry.lock);
  // No executable is ever loaded here: the highest version wins, and of equal
  // versions the bundle made last.
  Bundle *best = RetainBestFiledUnder(registry, *key);
  return best != nullptr ? RefOf(best) : nullptr;
}

}  // namespace cfstandin::bundle

namespace bundle = cfstandin::bundle;
using cfstandin::Owned;
using cfstandin::UncountedScope;

namespace {

// The thread's answer: the main bundle first, then the others, each once;
// the array takes over the retains made while listing. The last answer's
// bundles are released before the live ones are listed, or its retains would
// keep them alive for as long as the thread keeps asking. When nobody else
// holds the last answer, it is refilled in its own room.
CFArrayRef RefreshAllBundles(Owned<CFMutableArrayRef> &latest) {
  if (std::vector<const void *> *room = latest ? cfstandin::EmptySoleTypeArray(latest.get()) : nullptr) {
    bundle::RetainLiveBundles(bundle::MainBundle(), *room);
    return latest.get();
  }
  latest = Owned<CFMutableArrayRef>();
  std::vector<const void *> bundles;
  bundle::RetainLiveBundles(bundle::MainBundle(), bundles);
  latest = Owned<CFMutableArrayRef>(cfstandin::NewTypeArrayAdopting(std::move(bundles)));
  return latest.get();
}

}  // namespace

extern "C" {

CFTypeID CFBundleGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return bundle::BundleTypeID();
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  CFSTANDIN_COUNT_CALL();
  UncountedScope quiet;
  // The URL keeps its path once worked out: a bundle asked for again by the
  // same URL is found without any path work.
  if (const std::string *absolute = cfstandin::AbsoluteFileSystemPath(bundleURL))
    return bundle::BundleForPath(*absolute, bundleURL);
  std::optional<std::string> path = bundle::PathOfUrl(bundleURL);
  if (!path) return nullptr;
  return bundle::BundleForPath(cfstandin::AbsolutePath(*path), bundleURL);
}

CFBundleRef CFBundleGetMainBundle(void) {
  CFSTANDIN_COUNT_CALL();
  return bundle::MainBundle();
}

CFArrayRef CFBundleGetAllBundles(void) {
  CFSTANDIN_COUNT_CALL();
  UncountedScope quiet;
  // The +0 result stays valid until this thread asks again (or ends); the
  // array's retains keep its bundles alive that long. Initial-exec: read off
  // the thread pointer, not through __tls_get_addr.
  thread_local Owned<CFMutableArrayRef> latest __attribute__((tls_model("initial-exec")));
  return RefreshAllBundles(latest);
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  CFSTANDIN_COUNT_CALL();
  if (bundleID == nullptr) return nullptr;
  UncountedScope quiet;
  const CFBundleRef main = bundle::MainBundle();
  if (main != nullptr && CFEqual(bundle::AsBundle(main)->InfoString(kCFBundleIdentifierKey), bundleID))
    return main;
  // The +0 result is held until this thread asks again (or ends), so another
  // thread's last release cannot free it while the caller takes it: the
  // framework's bundles never go away, and callers count on that.
  // The last answer goes first, or it would keep itself alive.
  thread_local Owned<CFBundleRef> latest;
  latest = Owned<CFBundleRef>();
  latest = Owned<CFBundleRef>(bundle::BestWithIdentifier(bundleID));
  return latest.get();
}

CFArrayRef CFBundleCreateBundlesFromDirectory(CFAllocatorRef, CFURLRef directoryURL, CFStringRef bundleType) {
  CFSTANDIN_COUNT_CALL();
  UncountedScope quiet;
  std::optional<std::string> path = bundle::PathOfUrl(directoryURL);
  if (!path) return nullptr;
  std::optional<std::string> type;
  if (bundleType != nullptr) {
    type = bundle::Utf8OfString(bundleType);
    if (!type) return nullptr;
  }
  const std::string directory = cfstandin::AbsolutePath(*path);
  bool readable = false;
  const std::vector<std::string> names = bundle::ListNames(directory, &readable);
  if (!readable) return nullptr;
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (array == nullptr) return nullptr;
  for (const std::string &name : names) {
    if (!bundle::HasExtension(name, type)) continue;
    Owned<CFBundleRef> found(bundle::BundleForPath(bundle::JoinPath(directory, name)));
    if (found) CFArrayAppendValue(array, found.get());
  }
  return array;
}

}  // extern "C"
