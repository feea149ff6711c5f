// One host's life cycle, service behaviour, look-ups and logs.
#include "core.h"

#include <CFStandIn/Testing.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace hostsim::detail {

Core::Core(HostConfig cfg) : config(std::move(cfg)) {
  for (const auto &[name, behaviour] : config.services) serviceStates_[name] = {behaviour, 0};
  cfLiveAtStart_ = CFStandInLiveObjectCount();
  RegisterAliveCore(this);
}

Core::~Core() { UnregisterAliveCore(this); }

void Core::Start() {
  Enter enter(this);
  RegisterHostClasses(*this);
  RegisterSiblingFamily(*this);
}

void Core::Shutdown() {
  Enter enter(this);
  shuttingDown_ = true;
  for (;;) {
    ObjectInfo *info = nullptr;
    {
      std::lock_guard<std::mutex> lock(objectsMutex_);
      if (liveObjects_.empty()) break;
      info = reinterpret_cast<const ObjectHeader *>(*liveObjects_.begin())->info;
    }
    Destroy(info);
  }
  std::lock_guard<std::mutex> lock(stringsMutex_);
  for (const void *s : liveStrings_) delete reinterpret_cast<const HostString *>(s);
  liveStrings_.clear();
}

void Core::SetService(const std::string &service, ServiceBehaviour behaviour) {
  std::lock_guard<std::mutex> lock(configMutex_);
  serviceStates_[service] = {std::move(behaviour), 0};
}

ServiceMode Core::ModeOf(const std::string &service) const {
  std::lock_guard<std::mutex> lock(configMutex_);
  auto it = serviceStates_.find(service);
  return it == serviceStates_.end() ? ServiceMode::Present : it->second.behaviour.mode;
}

bool Core::Admit(const char *service) {
  std::exception_ptr toThrow;
  {
    std::lock_guard<std::mutex> lock(configMutex_);
    auto it = serviceStates_.find(std::string_view(service));
    if (it == serviceStates_.end()) return true;
    ServiceState &state = it->second;
    ServiceMode mode = state.behaviour.mode;
    if (mode == ServiceMode::Present || mode == ServiceMode::Absent) return true;
    if (state.calls++ < state.behaviour.workingCalls) return true;
    if (mode == ServiceMode::AnswersNull || !state.behaviour.exception) return false;
    toThrow = state.behaviour.exception;
  }
  std::rethrow_exception(toThrow);
}

void *Core::Resolve(const char *name) {
  void *entry = ServiceEntry(name);
  if (entry && ModeOf(name) == ServiceMode::Absent) entry = nullptr;
  if (entry && std::strcmp(name, "REALGetRBVersion") == 0 && !config.version) entry = nullptr;
  logs.AddLookup(name, entry != nullptr);
  return entry;
}

void Core::LogCall(ServiceCall call) { logs.AddCall(std::move(call), config.keepCallLog); }

void Core::Fault(std::string text) {
  if (!shuttingDown_) logs.AddFault(std::move(text));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string HandleText(const void *handle) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%p", handle);
  return buffer;
}

}  // namespace hostsim::detail
