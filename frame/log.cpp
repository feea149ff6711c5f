// The one message writer, LogMessageX.
#include "frame/log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/system_log.h"

void LogMessageX(const char *format, ...) noexcept {
  // Each call formats into its own buffer, so threads never share one.
  char buffer[4096] = {};
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  platform::WriteSystemLog(buffer);
}
