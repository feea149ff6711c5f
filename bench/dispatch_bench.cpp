// Dispatch: a bundle query called through the function the loaded plug-in
// registered, against the same work written by hand (read the ref at the
// fixed place, call CoreFoundation, a new instance from "PluginNewInstance",
// retain, release). Both give the result's lock back the same way.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "hostsim/host.h"
#include "platform/cf.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kRefOffset = kREALObjectHeaderSize;
constexpr size_t kTagOffset = kREALObjectHeaderSize + 16;
constexpr uint64_t kTag = 0x52424346;
// The host's call log grows with every service call; emptied this often.
constexpr int64_t kLogClearPeriod = 4096;

using Query = REALobject (*)(REALobject);

// One host with the plug-in loaded and a bundle object of a real bundle.
class Scene {
 public:
  Scene() : folder_(fs::temp_directory_path() / ("kqz-dispatch-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_ / "Bench.app" / "Contents");
    std::ofstream(folder_ / "Bench.app" / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>CFBundleIdentifier</key><string>com.kqz.bench.dispatch</string>\n"
           "<key>CFBundleVersion</key><string>1.0</string>\n</dict>\n</plist>\n";
    loaded_ = host_.load(KQZ_PLUGIN_PATH);
    if (!loaded_.ok) return;
    const hostsim::CurrentHost current(host_);
    folderItem_ = host_.newFolderItem((folder_ / "Bench.app").string());
    bundle_ = std::move(host_.callGlobal("CreateBundleKQZ", {folderItem_}).object);
    newInstance_ = reinterpret_cast<PluginNewInstanceProc>(hostsim::Host::resolver()("PluginNewInstance"));
    unlockObject_ = reinterpret_cast<REALUnlockObjectProc>(hostsim::Host::resolver()("REALUnlockObject"));
  }
  ~Scene() {
    bundle_.reset();
    folderItem_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  Scene(const Scene &) = delete;
  Scene &operator=(const Scene &) = delete;

  // Why the scene cannot be used, or "".
  std::string problem() const {
    if (!loaded_.ok) return "the plug-in did not load: " + loaded_.error;
    if (!bundle_) return "CreateBundleKQZ made no bundle";
    if (newInstance_ == nullptr || unlockObject_ == nullptr) return "the host lacks a service";
    return "";
  }

  // The function registered for an instance method of CFBundleKQZ.
  Query registered(const char *name) const {
    const auto cls = host_.findClass("CFBundleKQZ");
    if (!cls) return nullptr;
    for (const hostsim::MethodCopy &method : cls->methods)
      if (method.parsed.ok && method.parsed.declaration.name == name)
        return reinterpret_cast<Query>(method.function);
    return nullptr;
  }

  hostsim::Host &host() { return host_; }
  REALobject bundle() const { return bundle_.get(); }
  PluginNewInstanceProc newInstance() const { return newInstance_; }
  REALUnlockObjectProc unlockObject() const { return unlockObject_; }

 private:
  fs::path folder_;
  hostsim::Host host_;
  hostsim::LoadResult loaded_;
  hostsim::Object folderItem_;
  hostsim::Object bundle_;
  PluginNewInstanceProc newInstance_ = nullptr;
  REALUnlockObjectProc unlockObject_ = nullptr;
};

Scene &TheScene() {
  static Scene scene;
  return scene;
}

template <typename T>
T &At(REALobject object, size_t offset) {
  return *reinterpret_cast<T *>(reinterpret_cast<char *>(object) + offset);
}

// The wrap step by hand: a fresh instance that carries the tag, holding a retain.
REALobject WrapByHand(PluginNewInstanceProc newInstance, const char *className, CFTypeRef cf) {
  REALobject object = newInstance(className);
  if (object == nullptr || At<uint64_t>(object, kTagOffset) != kTag) return nullptr;
  At<CFTypeRef>(object, kRefOffset) = CFRetain(cf);
  return object;
}

REALobject IdentifierByHand(PluginNewInstanceProc newInstance, REALobject self) {
  auto bundle = static_cast<CFBundleRef>(const_cast<void *>(At<CFTypeRef>(self, kRefOffset)));
  if (bundle == nullptr) return nullptr;
  CFStringRef identifier = CFBundleGetIdentifier(bundle);
  if (identifier == nullptr) return nullptr;
  return WrapByHand(newInstance, "CFStringKQZ", identifier);
}

REALobject URLByHand(PluginNewInstanceProc newInstance, REALobject self) {
  auto bundle = static_cast<CFBundleRef>(const_cast<void *>(At<CFTypeRef>(self, kRefOffset)));
  if (bundle == nullptr) return nullptr;
  CFURLRef url = CFBundleCopyBundleURL(bundle);
  if (url == nullptr) return nullptr;
  REALobject object = WrapByHand(newInstance, "CFURLKQZ", url);
  CFRelease(url);
  return object;
}

// Runs `call` on the scene's bundle per iteration and gives the result back.
template <typename Call>
void RunQuery(benchmark::State &state, Call &&call) {
  Scene &scene = TheScene();
  if (const std::string problem = scene.problem(); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  const hostsim::CurrentHost current(scene.host());
  scene.host().clearLogs();
  int64_t sinceClear = 0;
  for (auto _ : state) {
    REALobject result = call(scene.bundle());
    if (result == nullptr) {
      state.SkipWithError("the query gave nil");
      break;
    }
    scene.unlockObject()(result);
    if (++sinceClear == kLogClearPeriod) {
      state.PauseTiming();
      scene.host().clearLogs();
      sinceClear = 0;
      state.ResumeTiming();
    }
  }
}

void BM_Dispatch_Registered(benchmark::State &state, const char *method) {
  const Query query = TheScene().registered(method);
  if (query == nullptr) {
    state.SkipWithError("the plug-in registered no such method");
    return;
  }
  RunQuery(state, query);
}

void BM_Dispatch_ByHand(benchmark::State &state, REALobject (*byHand)(PluginNewInstanceProc, REALobject)) {
  const PluginNewInstanceProc newInstance = TheScene().newInstance();
  RunQuery(state, [&](REALobject self) { return byHand(newInstance, self); });
}

}  // namespace

BENCHMARK_CAPTURE(BM_Dispatch_Registered, Identifier, "Identifier");
BENCHMARK_CAPTURE(BM_Dispatch_ByHand, Identifier, &IdentifierByHand);
BENCHMARK_CAPTURE(BM_Dispatch_Registered, URL, "URL");
BENCHMARK_CAPTURE(BM_Dispatch_ByHand, URL, &URLByHand);
