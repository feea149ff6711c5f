// The dispatch scene: a bundle on disk, the plug-in loaded by the simulated
// host, a bundle object made through CreateBundleKQZ.
#include "bench/dispatch_scene.h"

#include <unistd.h>

#include <fstream>

#include "bench/wrap_by_hand.h"

namespace dispatchscene {

namespace fs = std::filesystem;
using byhand::At;

// The process id keeps benchmark processes that run at the same time out of each other's folder.
Scene::Scene() : folder_(fs::temp_directory_path() / ("kqz-dispatch-" + std::to_string(::getpid()))) {
  fs::create_directories(folder_ / "Bench.app" / "Contents");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the plug-in reads the bundle.
  std::ofstream(folder_ / "Bench.app" / "Contents" / "Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "<key>CFBundleIdentifier</key><string>com.kqz.bench.dispatch</string>\n"
         "<key>CFBundleVersion</key><string>1.0</string>\n</dict>\n</plist>\n";
  loaded_ = host_.load(KQZ_PLUGIN_PATH);
  // Leaves the objects empty and the service pointers null. The scene still exists, and problem()
  // tells the caller why it is unusable.
  if (!loaded_.ok) return;
  const hostsim::CurrentHost current(host_);
  folderItem_ = host_.newFolderItem((folder_ / "Bench.app").string());
  bundle_ = std::move(host_.callGlobal("CreateBundleKQZ", {folderItem_}).object);
  // Both services are looked up once here, so the timed loops pay for no search by name.
  newInstance_ = reinterpret_cast<PluginNewInstanceProc>(hostsim::Host::resolver()("PluginNewInstance"));
  unlockObject_ = reinterpret_cast<REALUnlockObjectProc>(hostsim::Host::resolver()("REALUnlockObject"));
}

Scene::~Scene() {
  // The objects are let go explicitly, while the host still stands and before the bundle's folder
  // is deleted.
  bundle_.reset();
  folderItem_.reset();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// Tests follow the order of construction, so the message names the first step that failed and not
// its consequences.
std::string Scene::problem() const {
  if (!loaded_.ok) return "the plug-in did not load: " + loaded_.error;
  if (!bundle_) return "CreateBundleKQZ made no bundle";
  if (newInstance_ == nullptr || unlockObject_ == nullptr) return "the host lacks a service";
  return "";
}

// The cast fits only methods that take just the object and return an object, as Identifier and URL
// do. The caller must not ask for others.
Query Scene::registered(const char *name) const {
  const auto cls = host_.findClass("CFBundleKQZ");
  if (!cls) return nullptr;
  for (const hostsim::MethodCopy &method : cls->methods)
    if (method.parsed.ok && method.parsed.declaration.name == name)
      return reinterpret_cast<Query>(method.function);
  return nullptr;
}

// A scene that failed to load is kept as well: later calls return it again and do not retry.
Scene &TheScene() {
  static Scene scene;
  return scene;
}

REALobject IdentifierByHand(PluginNewInstanceProc newInstance, REALobject self) {
  // CFTypeRef points to const and CFBundleRef does not, hence the const_cast.
  auto bundle = static_cast<CFBundleRef>(const_cast<void *>(At<CFTypeRef>(self, byhand::kRefOffset)));
  if (bundle == nullptr) return nullptr;
  CFStringRef identifier = CFBundleGetIdentifier(bundle);
  if (identifier == nullptr) return nullptr;
  // A Get function lends its result, so this goes through Wrap; URLByHand owns what its Copy
  // function returns and uses Adopt.
  return byhand::Wrap(newInstance, "CFStringKQZ", CFStringGetTypeID(), identifier);
}

REALobject URLByHand(PluginNewInstanceProc newInstance, REALobject self) {
  auto bundle = static_cast<CFBundleRef>(const_cast<void *>(At<CFTypeRef>(self, byhand::kRefOffset)));
  if (bundle == nullptr) return nullptr;
  CFURLRef url = CFBundleCopyBundleURL(bundle);
  if (url == nullptr) return nullptr;
  return byhand::Adopt(newInstance, "CFURLKQZ", CFURLGetTypeID(), url);
}

}  // namespace dispatchscene
