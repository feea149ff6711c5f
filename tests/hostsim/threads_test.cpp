// Several threads calling one host at once: lock counts and logs stay consistent.
#include <gtest/gtest.h>

#include <thread>

#include "probe_fixture.h"

namespace {

TEST_F(ProbeTest, ConcurrentCallsKeepCountsConsistent) {
  Load();
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  // Drops what loading logged, so the call count below covers the threads' calls alone.
  host->clearLogs();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this] {
      // Each thread makes its own string and drops it on leaving the lambda, as each round drops
      // its result.
      hostsim::String cls = host->newString("CFNumberKQZ");
      for (int i = 0; i < kRounds; ++i) {
        hostsim::CallResult r = host->callGlobal("ProbeMake", {cls});
        EXPECT_TRUE(r.object);
      }
    });
  }
  for (std::thread &t : threads) t.join();
  // 4 threads times 200 rounds makes 800; a lost update would show as fewer.
  EXPECT_EQ(host->callCount("PluginNewInstance"), kThreads * kRounds);
  EXPECT_EQ(host->liveObjectCount(), 0u);
  EXPECT_EQ(host->liveStringCount(), 0u);
  EXPECT_TRUE(host->audit().clean()) << host->audit().text();
}

}  // namespace
