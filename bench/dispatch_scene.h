// The dispatch scene shared by the timed and the instruction-count
// benchmarks: one simulated host with the plug-in loaded and a bundle object
// of a real bundle, and the registered queries' work written by hand (read
// the ref at the fixed place, call CoreFoundation, a new instance from
// "PluginNewInstance", retain, release).
#ifndef KQZ_BENCH_DISPATCH_SCENE_H
#define KQZ_BENCH_DISPATCH_SCENE_H

#include <filesystem>
#include <string>

#include "hostsim/host.h"
#include "platform/cf.h"

namespace dispatchscene {

using Query = REALobject (*)(REALobject);

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene &) = delete;
  Scene &operator=(const Scene &) = delete;

  // Why the scene cannot be used, or "".
  std::string problem() const;
  // The function registered for an instance method of CFBundleKQZ.
  Query registered(const char *name) const;

  hostsim::Host &host() { return host_; }
  REALobject bundle() const { return bundle_.get(); }
  PluginNewInstanceProc newInstance() const { return newInstance_; }
  REALUnlockObjectProc unlockObject() const { return unlockObject_; }

 private:
  std::filesystem::path folder_;
  hostsim::Host host_;
  hostsim::LoadResult loaded_;
  hostsim::Object folderItem_;
  hostsim::Object bundle_;
  PluginNewInstanceProc newInstance_ = nullptr;
  REALUnlockObjectProc unlockObject_ = nullptr;
};

Scene &TheScene();

// The registered Identifier and URL queries written by hand.
REALobject IdentifierByHand(PluginNewInstanceProc newInstance, REALobject self);
REALobject URLByHand(PluginNewInstanceProc newInstance, REALobject self);

}  // namespace dispatchscene

#endif
