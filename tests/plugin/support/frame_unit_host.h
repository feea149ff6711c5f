// For unit tests linked with the plug-in's static library: a simulated host
// made current, its resolver in gResolver, and the host version set directly.
#ifndef KQZ_TESTS_FRAME_UNIT_HOST_H
#define KQZ_TESTS_FRAME_UNIT_HOST_H

#include <memory>

#include "frame/debug_switch.h"
#include "frame/state.h"
#include "hostsim/host.h"

// Accessor slots outlive a test: a service once found stays cached, so tests
// make a service fail with answersNull/throws rather than lacks.
class FrameUnitHost {
 public:
  explicit FrameUnitHost(double version, hostsim::HostConfig config = {})
      : host_(std::make_unique<hostsim::Host>(config.withVersion(version))), current_(*host_) {
    savedResolver_ = gResolver;
    savedVersion_ = rbversion;
    savedPartName_ = gpartname;
    gResolver = hostsim::Host::resolver();
    rbversion = version;
    gpartname = "CFBundle";
    DebuggingEnabled.store(false);
  }
  ~FrameUnitHost() {
    gResolver = savedResolver_;
    rbversion = savedVersion_;
    gpartname = savedPartName_;
    DebuggingEnabled.store(false);
  }
  FrameUnitHost(const FrameUnitHost &) = delete;
  FrameUnitHost &operator=(const FrameUnitHost &) = delete;

  hostsim::Host &host() { return *host_; }

 private:
  std::unique_ptr<hostsim::Host> host_;
  hostsim::CurrentHost current_;
  REALResolver savedResolver_;
  double savedVersion_;
  const char *savedPartName_;
};

#endif
