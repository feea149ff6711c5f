// A test fixture that catches the stand-in's log messages instead of the
// system log, and gives the previous sink back afterwards.
#ifndef KQZ_TESTS_CF_LOG_CAPTURE_H
#define KQZ_TESTS_CF_LOG_CAPTURE_H

#include <CFStandIn/Platform.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cftest {

class LogCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CFStandInSetSyslogEnabled(false);
    previous_ = CFStandInSetLogSink(&Capture, &messages_);
  }
  void TearDown() override {
    CFStandInSetLogSink(previous_, nullptr);
    CFStandInSetSyslogEnabled(true);
  }
  static void Capture(void *context, const char *message) {
    static_cast<std::vector<std::string> *>(context)->push_back(message);
  }

  std::vector<std::string> messages_;
  CFStandInLogSink previous_ = nullptr;
};

}  // namespace cftest

#endif
