// The plug-in's system-log messages reach standard error while the tool runs.
#include "log_sink.h"

#include <gtest/gtest.h>

namespace kqzhost {
namespace {

TEST(StandardErrorLog, ShowsEachMessageOnItsOwnLineWhileInstalled) {
  testing::internal::CaptureStderr();
  {
    const StandardErrorLog log;
    CFStandInSystemLog("KQZ Debug: first");
    CFStandInSystemLog("KQZ Debug: second\n");
  }
  CFStandInSetSyslogEnabled(false);  // keep the test's last message out of the system log
  CFStandInSystemLog("KQZ Debug: after");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "KQZ Debug: first\nKQZ Debug: second\n");
}

}  // namespace
}  // namespace kqzhost
