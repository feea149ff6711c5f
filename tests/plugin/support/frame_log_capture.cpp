// The capturing log sink; keeps syslog quiet while a test runs.
#include "support/frame_log_capture.h"

FrameLogCapture::FrameLogCapture() {
  CFStandInSetSyslogEnabled(false);
  previous_ = CFStandInSetLogSink(&FrameLogCapture::Sink, this);
}

FrameLogCapture::~FrameLogCapture() {
  CFStandInSetLogSink(nullptr, nullptr);
  CFStandInSetSyslogEnabled(true);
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
