// Which host a service call acts on: the one current on the calling thread,
// else the most recently created host still alive.
#include <algorithm>
#include <mutex>
#include <vector>

#include "core.h"

namespace hostsim::detail {
namespace {

thread_local Core *tCurrent = nullptr;
thread_local CallFrame *tFrame = nullptr;

// Never destroyed: a host held by a static object may outlive these at exit.
std::mutex &AliveMutex() {
  static auto *m = new std::mutex;
  return *m;
}
std::vector<Core *> &Alive() {
  static auto *alive = new std::vector<Core *>;
  return *alive;
}

}  // namespace

Core *CurrentCore() {
  if (tCurrent) return tCurrent;
  std::lock_guard<std::mutex> lock(AliveMutex());
  return Alive().empty() ? nullptr : Alive().back();
}

CallFrame *CurrentFrame() { return tFrame; }

Core *SwapCurrent(Core *core) {
  Core *previous = tCurrent;
  tCurrent = core;
  return previous;
}

Enter::Enter(Core *core, CallFrame *frame) : previousCore_(tCurrent), previousFrame_(tFrame) {
  tCurrent = core;
  if (frame) tFrame = frame;
}

Enter::~Enter() {
  tCurrent = previousCore_;
  tFrame = previousFrame_;
}

void RegisterAliveCore(Core *core) {
  std::lock_guard<std::mutex> lock(AliveMutex());
  Alive().push_back(core);
}

void UnregisterAliveCore(Core *core) {
  std::lock_guard<std::mutex> lock(AliveMutex());
  auto &alive = Alive();
  alive.erase(std::remove(alive.begin(), alive.end(), core), alive.end());
}

}  // namespace hostsim::detail

namespace hostsim {

CurrentHost::CurrentHost(Host &host) : previous_(detail::SwapCurrent(&host.core())) {}

CurrentHost::~CurrentHost() { detail::SwapCurrent(previous_); }

}  // namespace hostsim
