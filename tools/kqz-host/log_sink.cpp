// The log sink that copies each system-log message to standard error.
#include "log_sink.h"

#include <cstdio>
#include <cstring>

namespace kqzhost {
namespace {

void WriteToStandardError(void *, const char *message) {
  if (message == nullptr) return;
  const size_t length = std::strlen(message);
  std::fputs(message, stderr);
  if (length == 0 || message[length - 1] != '\n') std::fputc('\n', stderr);
}

}  // namespace

StandardErrorLog::StandardErrorLog() {
  CFStandInSetSyslogEnabled(false);
  previous_ = CFStandInSetLogSink(WriteToStandardError, nullptr);
}

StandardErrorLog::~StandardErrorLog() {
  CFStandInSetLogSink(previous_, nullptr);
  CFStandInSetSyslogEnabled(true);
}

}  // namespace kqzhost
