// Platform seams: the system-log writer and its sink, and the zeroed
// allocation whose n-th call can be made to fail once.
#include <CFStandIn/Platform.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"

namespace {

// Capture and messages_ come from the base class. The tests count on the sink being installed,
// with messages_ empty, when their body starts.
class LogSinkTest : public cftest::LogCaptureTest {};

TEST_F(LogSinkTest, SinkSeesEachMessageOnceAndInOrder) {
  CFStandInSystemLog("KQZ Debug: first");
  CFStandInSystemLog("KQZ Debug: second");
  // A null message must not reach the sink, so two entries are expected from three calls.
  CFStandInSystemLog(nullptr);
  EXPECT_EQ(messages_, (std::vector<std::string>{"KQZ Debug: first", "KQZ Debug: second"}));
}

TEST_F(LogSinkTest, RemovedSinkSeesNothingAndReturnsPrevious) {
  EXPECT_EQ(CFStandInSetLogSink(nullptr, nullptr), &Capture);
  CFStandInSystemLog("dropped");
  EXPECT_TRUE(messages_.empty());
  // Puts the fixture's sink back with its own vector as context. The null result confirms that no
  // sink was set in between.
  EXPECT_EQ(CFStandInSetLogSink(&Capture, &messages_), nullptr);
}

TEST_F(LogSinkTest, MessagesFromManyThreadsAllArrive) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) CFStandInSystemLog("KQZ Debug: threaded");
    });
  }
  for (std::thread &thread : threads) thread.join();
  // 4 threads times 100 messages. Only the number is checked, since the order between threads is
  // not fixed; a lost append would make it smaller.
  EXPECT_EQ(messages_.size(), 400u);
}

TEST_F(LogSinkTest, SinkStillSeesMessagesWhenSyslogIsOn) {
  // Turning on the system log must add a destination, not replace the sink.
  CFStandInSetSyslogEnabled(true);
  CFStandInSystemLog("KQZ Debug: cfstandin seam test message");
  EXPECT_EQ(messages_, (std::vector<std::string>{"KQZ Debug: cfstandin seam test message"}));
}

class AllocationTest : public ::testing::Test {
 protected:
  // The armed failure outlives a test body. Disarming here keeps a failure that was not used up
  // from hitting an allocation in a later test.
  void TearDown() override { CFStandInFailAllocationAt(-1); }
};

TEST_F(AllocationTest, FailsExactlyTheArmedCallOnce) {
  const struct {
    long armAt;
    int failingCall;  // index of the one call that fails
  } cases[] = {{0, 0}, {1, 1}, {3, 3}};
  // Counting starts at 0 from the moment of arming. Armed at 3, calls 0 to 2 succeed, call 3
  // returns null, and calls 4 and 5 succeed again, which shows that the failure does not repeat.
  for (const auto &c : cases) {
    CFStandInFailAllocationAt(c.armAt);
    for (int call = 0; call < 6; ++call) {
      void *memory = CFStandInAllocateZeroed(4, 8);
      EXPECT_EQ(memory == nullptr, call == c.failingCall) << "armed at " << c.armAt << ", call " << call;
      CFStandInFree(memory);
    }
  }
}

TEST_F(AllocationTest, MemoryIsZeroedCountedAndDisarmable) {
  const long before = CFStandInAllocationCount();
  auto *memory = static_cast<unsigned char *>(CFStandInAllocateZeroed(16, 2));
  ASSERT_NE(memory, nullptr);
  // 16 items of 2 bytes make 32 bytes, and every one must be zero.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(memory[i], 0);
  CFStandInFree(memory);
  // Arms the very next call, then takes that back with a negative number, so the allocation below
  // must succeed.
  CFStandInFailAllocationAt(0);
  CFStandInFailAllocationAt(-5);
  memory = static_cast<unsigned char *>(CFStandInAllocateZeroed(1, 1));
  EXPECT_NE(memory, nullptr) << "a negative n disarms";
  CFStandInFree(memory);
  // The counter counts allocations made, not blocks still held: both blocks have been freed and
  // the difference is still 2.
  EXPECT_EQ(CFStandInAllocationCount() - before, 2);
  CFStandInFree(nullptr);
}

TEST_F(AllocationTest, OneFailureAmongManyThreads) {
  // The threads make 400 calls in all, so call 50 is certain to come. Which thread gets the null
  // is open, but exactly one may.
  CFStandInFailAllocationAt(50);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&failures] {
      for (int i = 0; i < 100; ++i) {
        void *memory = CFStandInAllocateZeroed(1, 8);
        if (memory == nullptr) failures.fetch_add(1);
        CFStandInFree(memory);
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 1);
}

}  // namespace
