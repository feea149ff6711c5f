// The service behaviour table: what a service does on its next call.
#include "service_states.h"

#include <exception>
#include <string_view>
#include <utility>

namespace hostsim::detail {

// Decides, call by call, whether a service works, answers null or throws. Behaviours are stored by
// service name with a call count, which starts at 0 whenever one is set; services with no entry
// work normally.
ServiceStates::ServiceStates(const std::map<std::string, ServiceBehaviour> &configured) {
  for (const auto &[name, behaviour] : configured) states_[name] = {behaviour, 0};
}

void ServiceStates::Set(const std::string &service, ServiceBehaviour behaviour) {
  std::lock_guard<std::mutex> lock(mutex_);
  states_[service] = {std::move(behaviour), 0};
}

ServiceMode ServiceStates::ModeOf(const std::string &service) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = states_.find(service);
  return it == states_.end() ? ServiceMode::Present : it->second.behaviour.mode;
}

bool ServiceStates::Admit(const char *service) {
  std::exception_ptr toThrow;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(std::string_view(service));
    if (it == states_.end()) return true;
    State &state = it->second;
    ServiceMode mode = state.behaviour.mode;
    // Absent services are admitted and not counted; callers learn of the absence through ModeOf.
    if (mode == ServiceMode::Present || mode == ServiceMode::Absent) return true;
    // With workingCalls 2, counts 0 and 1 are admitted and the third call fails.
    if (state.calls++ < state.behaviour.workingCalls) return true;
    // A throwing mode with no exception set falls back to answering null.
    if (mode == ServiceMode::AnswersNull || !state.behaviour.exception) return false;
    toThrow = state.behaviour.exception;
  }
  std::rethrow_exception(toThrow);  // outside the lock: the caller may look again
}

}  // namespace hostsim::detail
