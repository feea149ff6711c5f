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
  std::lock_guard<std::mutex> lock(logMutex_);
  lookups_.push_back({name, entry != nullptr});
  ++lookupCounts_[name];
  return entry;
}

void Core::LogCall(ServiceCall call) {
  std::lock_guard<std::mutex> lock(logMutex_);
  ++callCounts_[call.service];
  if (config.keepCallLog) calls_.push_back(std::move(call));
}

void Core::Fault(std::string text) {
  if (shuttingDown_) return;
  std::lock_guard<std::mutex> lock(logMutex_);
  faults_.push_back(std::move(text));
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
