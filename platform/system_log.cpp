// The system-log writer: NSLog where Foundation is present, syslog otherwise;
// the stand-in's writer (syslog plus a capturing sink) off Apple systems.
#include "platform/system_log.h"

#if defined(__APPLE__)
#include <CoreFoundation/CoreFoundation.h>
#include <syslog.h>

extern "C" void NSLog(CFStringRef format, ...) __attribute__((weak_import));

namespace platform {

void WriteSystemLog(const char *message) noexcept {
  if (NSLog != nullptr) {
    NSLog(CFSTR("%s\n"), message);
    return;
  }
  syslog(LOG_NOTICE, "%s\n", message);
}

}  // namespace platform

#else
#include <CFStandIn/Platform.h>

namespace platform {

void WriteSystemLog(const char *message) noexcept { CFStandInSystemLog(message); }

}  // namespace platform

#endif
