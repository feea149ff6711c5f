// The one message writer, LogMessageX, and the debug switch it leaves alone.
#include "frame/log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/system_log.h"

std::atomic<bool> DebuggingEnabled{false};
static_assert(sizeof(DebuggingEnabled) == 1 && std::atomic<bool>::is_always_lock_free,
              "the switch is one byte, read and written without a lock");

void LogMessageX(const char *format, ...) noexcept {
  // Each call formats into its own buffer, so threads never share one.
  char buffer[4096] = {};
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  platform::WriteSystemLog(buffer);
}
