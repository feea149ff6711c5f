// How each service of one host behaves now, and how many calls it has
// answered since that behaviour was set. The table owns its lock.
#ifndef HOSTSIM_SRC_SERVICE_STATES_H
#define HOSTSIM_SRC_SERVICE_STATES_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "hostsim/config.h"

namespace hostsim::detail {

class ServiceStates {
 public:
  explicit ServiceStates(const std::map<std::string, ServiceBehaviour> &configured);

  void Set(const std::string &service, ServiceBehaviour behaviour);  // its count starts again
  ServiceMode ModeOf(const std::string &service) const;
  // Counts one call of the service; false: it answers null; throws: it throws.
  bool Admit(const char *service);

 private:
  struct State {
    ServiceBehaviour behaviour;
    int64_t calls = 0;  // since the behaviour was set
  };
  mutable std::mutex mutex_;
  std::map<std::string, State, std::less<>> states_;
};

}  // namespace hostsim::detail

#endif
