// Shows the messages the plug-in writes to the system log on standard error,
// for as long as the guard lives.
#ifndef KQZ_HOST_LOG_SINK_H
#define KQZ_HOST_LOG_SINK_H

#include <CFStandIn/Platform.h>

namespace kqzhost {

class StandardErrorLog {
 public:
  // Syslog is turned off meanwhile: a developer's run should not fill the
  // system log, and every message is on standard error anyway.
  StandardErrorLog();
  ~StandardErrorLog();
  StandardErrorLog(const StandardErrorLog &) = delete;
  StandardErrorLog &operator=(const StandardErrorLog &) = delete;

 private:
  CFStandInLogSink previous_;
};

}  // namespace kqzhost

#endif
