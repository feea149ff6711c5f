// The host's logs, each read and written under the table's lock.
#include "logs.h"

namespace hostsim::detail {
namespace {

using Lock = std::lock_guard<std::mutex>;

// Collects what happened in the host and hands it back as copies. Each method of Logs holds mutex_
// for its whole body, so a reader can walk its copy while other threads add more. Counts live in
// maps beside the records, since a call can be counted without being kept.
int64_t CountOf(const std::map<std::string, int64_t, std::less<>> &counts, std::string_view name) {
  // Uses find rather than [], so asking about an unseen name adds no entry.
  auto it = counts.find(name);
  return it == counts.end() ? 0 : it->second;
}

}  // namespace

void Logs::AddLookup(const char *name, bool found) {
  Lock lock(mutex_);
  lookups_.push_back({name, found});
  // The name becomes a std::string key, so it must not be null.
  ++lookupCounts_[name];
}

void Logs::AddCall(ServiceCall call, bool keep) {
  Lock lock(mutex_);
  // Must precede the move below, which may leave call.service empty.
  ++callCounts_[call.service];
  if (keep) calls_.push_back(std::move(call));
}

void Logs::AddFault(std::string text) {
  Lock lock(mutex_);
  faults_.push_back(std::move(text));
}

void Logs::AddRaisedOutside(std::string text) {
  Lock lock(mutex_);
  raisedOutside_.push_back(std::move(text));
}

void Logs::Clear() {
  Lock lock(mutex_);
  lookups_.clear();
  lookupCounts_.clear();
  calls_.clear();
  callCounts_.clear();
}

std::vector<Lookup> Logs::Lookups() const {
  Lock lock(mutex_);
  return lookups_;
}

int64_t Logs::LookupCount(std::string_view name) const {
  Lock lock(mutex_);
  return CountOf(lookupCounts_, name);
}

std::vector<ServiceCall> Logs::Calls() const {
  Lock lock(mutex_);
  return calls_;
}

std::vector<ServiceCall> Logs::CallsOf(std::string_view service) const {
  Lock lock(mutex_);
  std::vector<ServiceCall> out;
  for (const ServiceCall &c : calls_) {
    // Sees kept records only: after three calls with one kept, this returns one while CallCount
    // says 3.
    if (c.service == service) out.push_back(c);
  }
  return out;
}

int64_t Logs::CallCount(std::string_view service) const {
  Lock lock(mutex_);
  return CountOf(callCounts_, service);
}

std::vector<std::string> Logs::Faults() const {
  Lock lock(mutex_);
  return faults_;
}

std::vector<std::string> Logs::RaisedOutside() const {
  Lock lock(mutex_);
  return raisedOutside_;
}

}  // namespace hostsim::detail
