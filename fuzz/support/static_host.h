// A simulated host for fuzzers that call the plug-in's internals directly:
// the frame's resolver and host version point at it, and it is made anew now
// and then so that its call logs stay small over millions of runs.
#ifndef KQZ_FUZZ_SUPPORT_STATIC_HOST_H
#define KQZ_FUZZ_SUPPORT_STATIC_HOST_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/host.h"

namespace fuzz {

// Host versions on each side of every threshold the string paths compare with.
inline constexpr double kHostVersions[] = {0.0, 2011.5, 2012.0, 2012.99, 2013.0, 2015.0, 3000.0, -1.0};
inline constexpr size_t kHostVersionCount = sizeof(kHostVersions) / sizeof(kHostVersions[0]);
// kHostVersions' last entry stands for a version that is not a number.
double HostVersionAt(size_t index);

class StaticHost {
 public:
  // Silences the system log (messages still go through the writer) and
  // points the frame at a fresh host.
  StaticHost();
  ~StaticHost();

  // Before each run: the host version the frame sees, the debug switch, and a
  // fresh host every few thousand runs. Every service is made Present again.
  hostsim::Host &begin(double version, bool debugging);
  // After each run: aborts on an audit fault, so libFuzzer keeps the input.
  void end(const char *what);

  // Makes a service misbehave for this run only.
  void fault(const std::string &service, hostsim::ServiceBehaviour behaviour);

  hostsim::Host &host() { return *host_; }

 private:
  std::vector<std::string> faulted_;
  std::unique_ptr<hostsim::Host> host_;
  std::unique_ptr<hostsim::CurrentHost> current_;
  uint64_t runs_ = 0;
};

// The process's one harness; never destroyed, so no host outlives the
// simulator's own statics at exit.
StaticHost &TheStaticHost();

// The exceptions a fuzzer can make a host service throw, by index.
std::exception_ptr ExceptionAt(size_t index);
inline constexpr size_t kExceptionCount = 6;

}  // namespace fuzz

#endif
