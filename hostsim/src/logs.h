// What one host saw, as its tests read it back: look-ups, service calls,
// faults and raises outside a call. The table owns its lock.
#ifndef HOSTSIM_SRC_LOGS_H
#define HOSTSIM_SRC_LOGS_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/host.h"

namespace hostsim::detail {

class Logs {
 public:
  void AddLookup(const char *name, bool found);
  // Counts the call; keeps the record only when `keep`.
  void AddCall(ServiceCall call, bool keep);
  void AddFault(std::string text);
  void AddRaisedOutside(std::string text);
  void Clear();  // look-ups and calls; faults stay

  std::vector<Lookup> Lookups() const;
  int64_t LookupCount(std::string_view name) const;
  std::vector<ServiceCall> Calls() const;
  std::vector<ServiceCall> CallsOf(std::string_view service) const;
  int64_t CallCount(std::string_view service) const;
  std::vector<std::string> Faults() const;
  std::vector<std::string> RaisedOutside() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Lookup> lookups_;
  std::map<std::string, int64_t, std::less<>> lookupCounts_;
  std::vector<ServiceCall> calls_;
  std::map<std::string, int64_t, std::less<>> callCounts_;
  std::vector<std::string> faults_;
  std::vector<std::string> raisedOutside_;
};

}  // namespace hostsim::detail

#endif
