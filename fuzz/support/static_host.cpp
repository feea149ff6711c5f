// The fuzzers' simulated host: set up once per process, renewed now and then.
#include "support/static_host.h"

#include <CFStandIn/Platform.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "frame/debug_switch.h"
#include "frame/state.h"

namespace fuzz {
namespace {

// Long enough to keep the logs small, short enough to be cheap.
constexpr uint64_t kRunsPerHost = 2048;

void DropMessage(void *, const char *) {}

}  // namespace

double HostVersionAt(size_t index) {
  index %= kHostVersionCount;
  return index == kHostVersionCount - 1 ? std::nan("") : kHostVersions[index];
}

std::exception_ptr ExceptionAt(size_t index) {
  switch (index % kExceptionCount) {
    case 0:
      return std::make_exception_ptr(std::bad_alloc());
    case 1:
      return std::make_exception_ptr(std::out_of_range("index"));
    case 2:
      return std::make_exception_ptr(std::overflow_error(""));
    case 3:
      return std::make_exception_ptr(std::range_error("range"));
    case 4:
      return std::make_exception_ptr(std::runtime_error("runtime"));
    default:
      return std::make_exception_ptr(42);
  }
}

StaticHost &TheStaticHost() {
  static StaticHost *const harness = new StaticHost;
  return *harness;
}

StaticHost::StaticHost() {
  CFStandInSetSyslogEnabled(false);
  CFStandInSetLogSink(DropMessage, nullptr);
  gResolver = hostsim::Host::resolver();
}

StaticHost::~StaticHost() {
  current_.reset();
  host_.reset();
}

hostsim::Host &StaticHost::begin(double version, bool debugging) {
  if (!host_ || runs_++ % kRunsPerHost == 0) {
    current_.reset();
    host_ = std::make_unique<hostsim::Host>(hostsim::HostConfig{}.withVersion(version));
    current_ = std::make_unique<hostsim::CurrentHost>(*host_);
  }
  for (const std::string &service : faulted_) host_->setService(service, {});
  faulted_.clear();
  host_->clearLogs();
  rbversion = version;
  DebuggingEnabled.store(debugging, std::memory_order_relaxed);
  return *host_;
}

void StaticHost::fault(const std::string &service, hostsim::ServiceBehaviour behaviour) {
  host_->setService(service, std::move(behaviour));
  faulted_.push_back(service);
}

void StaticHost::end(const char *what) {
  hostsim::Audit audit = host_->audit();
  // Objects and strings left to host code are the fuzzer's to drop; what the
  // plug-in still holds, and any protocol fault, is a finding.
  if (!audit.objectsLockedByPlugin.empty() || !audit.stringsLockedByPlugin.empty() || !audit.faults.empty()) {
    std::fprintf(stderr, "%s: the host's audit is not clean:\n%s\n", what, audit.text().c_str());
    std::abort();
  }
}

}  // namespace fuzz
