// The system-log writer: NSLog where Foundation is present, syslog otherwise;
// with the stand-in, its writer (syslog plus a capturing sink).
#include "platform/system_log.h"

#if defined(KQZ_CF_STANDIN)
#include <CFStandIn/Platform.h>

namespace platform {

void WriteSystemLog(const char *message) noexcept { CFStandInSystemLog(message); }

}  // namespace platform

#else
#include <CoreFoundation/CoreFoundation.h>
#include <syslog.h>

#if defined(__APPLE__)
extern "C" void NSLog(CFStringRef format, ...) __attribute__((weak_import));
#endif

namespace platform {

void WriteSystemLog(const char *message) noexcept {
#if defined(__APPLE__)
  if (NSLog != nullptr) {
    NSLog(CFSTR("%s\n"), message);
    return;
  }
#endif
  syslog(LOG_NOTICE, "%s\n", message);
}

}  // namespace platform

#endif
