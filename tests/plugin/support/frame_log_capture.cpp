// The capturing log sink; keeps the system log quiet while a test runs. With
// the stand-in, its sink; with an installed CoreFoundation, the plug-in
// writes through syslog(3), which the test executable captures.
#include "support/frame_log_capture.h"

#if defined(KQZ_TESTS_INSTALLED_CF)
#include "installed/syslog_capture.h"
#else
#include <CFStandIn/Platform.h>
#endif

FrameLogCapture::FrameLogCapture() {
#if defined(KQZ_TESTS_INSTALLED_CF)
  previous_ = SetSyslogCapture(&FrameLogCapture::Sink, this);
#else
  CFStandInSetSyslogEnabled(false);
  previous_ = CFStandInSetLogSink(&FrameLogCapture::Sink, this);
#endif
}

FrameLogCapture::~FrameLogCapture() {
#if defined(KQZ_TESTS_INSTALLED_CF)
  SetSyslogCapture(nullptr, nullptr);
#else
  CFStandInSetLogSink(nullptr, nullptr);
  CFStandInSetSyslogEnabled(true);
#endif
}

std::vector<std::string> FrameLogCapture::messages() const {
  std::lock_guard<std::mutex> guard(lock_);
  return messages_;
}

void FrameLogCapture::clear() {
  std::lock_guard<std::mutex> guard(lock_);
  messages_.clear();
}

void FrameLogCapture::Sink(void *context, const char *message) {
  auto *self = static_cast<FrameLogCapture *>(context);
  std::lock_guard<std::mutex> guard(self->lock_);
  self->messages_.emplace_back(message);
}
