// Dispatch: a bundle query called through the function the loaded plug-in
// registered, against the same work written by hand (read the ref at the
// fixed place, call CoreFoundation, a new instance from "PluginNewInstance",
// retain, release). Both give the result's lock back the same way.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/dispatch_scene.h"

namespace {

using dispatchscene::IdentifierByHand;
using dispatchscene::Query;
using dispatchscene::Scene;
using dispatchscene::TheScene;
using dispatchscene::URLByHand;

// The host's call log grows with every service call; emptied this often.
constexpr int64_t kLogClearPeriod = 4096;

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
