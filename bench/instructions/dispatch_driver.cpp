// Instruction-count driver for dispatch: the Identifier and URL functions the
// loaded plug-in registered, called on a bundle object through the simulated
// host, against the same host and CoreFoundation calls written by hand.
#include <string>

#include "bench/dispatch_scene.h"
#include "bench/instructions/measure.h"

namespace {

using dispatchscene::Scene;

constexpr long kCalls = 2000;

// Calls `query` on the scene's bundle and gives the result's lock back.
template <typename Query>
void MeasureQuery(Scene &scene, const std::string &name, Query &&query) {
  auto once = [&] {
    REALobject result = query(scene.bundle());
    if (result == nullptr) return false;
    scene.unlockObject()(result);
    return true;
  };
  // The host's call log grows with every call and is emptied before each
  // count; a first full round leaves it as large as any count needs, so
  // neither side pays for its growth.
  for (long i = 0; i < kCalls; ++i) once();
  scene.host().clearLogs();
  instr::Measure(name, kCalls, 1, once);
}

}  // namespace

int main() {
  Scene &scene = dispatchscene::TheScene();
  if (const std::string problem = scene.problem(); !problem.empty()) {
    instr::Fail("dispatch", problem.c_str());
    return 1;
  }
  const hostsim::CurrentHost current(scene.host());
  const PluginNewInstanceProc newInstance = scene.newInstance();
  struct Case {
    const char *method;
    REALobject (*byHand)(PluginNewInstanceProc, REALobject);
  };
  for (const Case &c :
       {Case{"Identifier", &dispatchscene::IdentifierByHand}, Case{"URL", &dispatchscene::URLByHand}}) {
    const dispatchscene::Query registered = scene.registered(c.method);
    if (registered == nullptr) {
      instr::Fail(c.method, "the plug-in registered no such method");
      continue;
    }
    MeasureQuery(scene, std::string("dispatch.subject/") + c.method, registered);
    MeasureQuery(scene, std::string("dispatch.baseline/") + c.method,
                 [&](REALobject self) { return c.byHand(newInstance, self); });
  }
  return instr::Failures() == 0 ? 0 : 1;
}
