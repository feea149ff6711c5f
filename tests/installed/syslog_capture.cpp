// The syslog(3) the test executables define on an installed CoreFoundation.
#include "installed/syslog_capture.h"

#include <stdarg.h>
#include <syslog.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex gLock;
SyslogCaptureSink gSink = nullptr;
void *gContext = nullptr;

void Deliver(int priority, const char *format, va_list args) {
  std::unique_lock<std::mutex> lock(gLock);
  if (gSink == nullptr) {
    lock.unlock();
    vsyslog(priority, format, args);
    return;
  }
  // The plug-in writes "%s\n" with its message: that message, byte for byte,
  // as the stand-in's sink receives it.
  std::string message;
  if (std::strcmp(format, "%s\n") == 0) {
    message = va_arg(args, const char *);
  } else {
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    message = buffer;
  }
  gSink(gContext, message.c_str());
}

}  // namespace

SyslogCaptureSink SetSyslogCapture(SyslogCaptureSink sink, void *context) {
  std::lock_guard<std::mutex> lock(gLock);
  SyslogCaptureSink previous = gSink;
  gSink = sink;
  gContext = context;
  return previous;
}

extern "C" void syslog(int priority, const char *format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(priority, format, args);
  va_end(args);
}

// The fortified form a caller built with _FORTIFY_SOURCE calls instead.
extern "C" void __syslog_chk(int priority, int, const char *format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(priority, format, args);
  va_end(args);
}
