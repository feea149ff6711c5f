// What the plug-in writes to the system log through syslog(3), the writer it
// uses with any CoreFoundation but the stand-in: the test executable defines
// syslog itself (and exports it, so a loaded plug-in binds to it too) and
// hands each message to the capture installed, or to the system log.
#ifndef KQZ_TESTS_INSTALLED_SYSLOG_CAPTURE_H
#define KQZ_TESTS_INSTALLED_SYSLOG_CAPTURE_H

typedef void (*SyslogCaptureSink)(void *context, const char *message);
// Installs (or, with null, removes) the capture; returns the previous one.
SyslogCaptureSink SetSyslogCapture(SyslogCaptureSink sink, void *context);

#endif
