// The registry of live bundles (weak entries keyed by standardized path, under
// one lock), bundle creation, the main bundle and the bundle-set queries.
#include "bundle_registry.h"

#include <CoreFoundation/CFBundle.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "array_adopt.h"
#include "bundle_files.h"
#include "bundle_object.h"
#include "file_paths.h"

namespace cfstandin::bundle {
namespace {

struct Registry {
  std::mutex lock;
  // Weak: an entry does not keep its bundle alive; the bundle removes it as it
  // dies. Keyed by path; the value is the bundle's place in `bundles`.
  std::unordered_map<std::string, size_t> places;
  // The same bundles side by side, so listing them all walks one array rather
  // than the map's nodes.
  std::vector<Bundle *> bundles;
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
    return path.empty() ? nullptr : BundleForPath(StandardizePath(path));
  }();
  return main;
}

// The reference a caller is handed for a bundle.
CFBundleRef RefOf(Bundle *bundle) { return static_cast<CFBundleRef>(const_cast<void *>(ToRef(bundle))); }

bool HasExtension(const std::string &name, const std::optional<std::string> &type) {
  return !type || ExtensionOf(name) == *type;
}

}  // namespace

CFBundleRef BundleForPath(const std::string &path) {
  if (path.empty()) return nullptr;
  Registry &registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto found = registry.places.find(path);
  // A live bundle is handed out without asking the disk again. One whose last
  // release is under way has a count of zero: it is not handed out again; a
  // new one takes its place and its destructor leaves ours.
  if (found != registry.places.end() && registry.bundles[found->second]->TryRetain()) {
    return RefOf(registry.bundles[found->second]);
  }
  if (!IsDirectory(path)) return nullptr;
  // Made under the lock, so a new bundle's files are read once however many
  // threads ask for it at the same time.
  Bundle *bundle = new Bundle(path);
  if (found != registry.places.end()) {
    registry.bundles[found->second] = bundle;
  } else {
    // Room first, so the two never disagree if memory runs out.
    if (registry.bundles.size() == registry.bundles.capacity())
      registry.bundles.reserve(std::max<size_t>(16, 2 * registry.bundles.size()));
    registry.places.emplace(path, registry.bundles.size());
    registry.bundles.push_back(bundle);
  }
  return RefOf(bundle);
}

void ForgetBundle(const std::string &path, const Bundle *bundle) {
  Registry &registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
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

std::vector<CFBundleRef> RetainLiveBundles() {
  std::vector<CFBundleRef> bundles;
  Registry &registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const std::vector<Bundle *> &live = registry.bundles;
  bundles.reserve(live.size());
  for (size_t i = 0; i < live.size(); ++i) {
    // The retain count is what each step touches: fetch it before it is needed.
    if (i + kPrefetchDistance < live.size()) __builtin_prefetch(live[i + kPrefetchDistance], 1);
    if (live[i]->TryRetain()) bundles.push_back(RefOf(live[i]));
  }
  return bundles;
}

}  // namespace cfstandin::bundle

namespace bundle = cfstandin::bundle;
using cfstandin::Owned;
using cfstandin::UncountedScope;

namespace {

// The main bundle first, then the others, each once. The array takes over
// the retains made while listing: one retain per bundle.
CFArrayRef NewAllBundlesArray() {
  const CFBundleRef main = bundle::MainBundle();
  std::vector<CFBundleRef> live = bundle::RetainLiveBundles();
  std::vector<const void *> values;
  values.reserve(live.size() + 1);
  if (main != nullptr) values.push_back(cfstandin::RetainObject(main));
  for (CFBundleRef each : live) {
    if (each == main) {
      cfstandin::ReleaseObject(each);
    } else {
      values.push_back(each);
    }
  }
  return cfstandin::NewTypeArrayAdopting(std::move(values));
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
  // The URL keeps its standardized path: a bundle asked for again by the same
  // URL is found without any path work.
  if (const std::string *standard = cfstandin::StandardFileSystemPath(bundleURL))
    return bundle::BundleForPath(*standard);
  std::optional<std::string> path = bundle::PathOfUrl(bundleURL);
  if (!path) return nullptr;
  return bundle::BundleForPath(bundle::StandardizePath(*path));
}

CFBundleRef CFBundleGetMainBundle(void) {
  CFSTANDIN_COUNT_CALL();
  return bundle::MainBundle();
}

CFArrayRef CFBundleGetAllBundles(void) {
  CFSTANDIN_COUNT_CALL();
  UncountedScope quiet;
  // The +0 result stays valid until this thread asks again (or ends); the
  // array's retains keep its bundles alive that long. The last answer goes
  // before the next is made, or its retains would keep its bundles alive for
  // as long as the thread keeps asking.
  thread_local Owned<CFArrayRef> latest;
  latest = Owned<CFArrayRef>();
  latest = Owned<CFArrayRef>(NewAllBundlesArray());
  return latest.get();
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  CFSTANDIN_COUNT_CALL();
  if (bundleID == nullptr) return nullptr;
  UncountedScope quiet;
  const CFBundleRef main = bundle::MainBundle();
  if (main != nullptr && CFEqual(bundle::AsBundle(main)->InfoString(kCFBundleIdentifierKey), bundleID))
    return main;
  CFBundleRef match = nullptr;
  for (CFBundleRef live : bundle::RetainLiveBundles()) {
    Owned<CFBundleRef> held(live);
    if (match == nullptr && CFEqual(bundle::AsBundle(live)->InfoString(kCFBundleIdentifierKey), bundleID)) {
      match = live;
    }
  }
  // +0, as the framework's: valid while someone else keeps the bundle.
  return match;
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
  const std::string directory = bundle::StandardizePath(*path);
  bool readable = false;
  const std::vector<std::string> names = bundle::ListDirectory(directory, &readable);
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
