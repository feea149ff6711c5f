// The stand-in's own lock: one thread at a time inside, whether the others
// find it free, held, or sleep on it; a sleeper is woken when it is given back.
#include "runtime/quick_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using cfstandin::QuickLock;

struct Contention {
  const char *name;
  int threads;
  int rounds;
};

class QuickLockThreads : public ::testing::TestWithParam<Contention> {};

// A plain counter, bumped under the lock: any two threads inside at once lose
// an increment sooner or later.
TEST_P(QuickLockThreads, OneThreadInsideAtATime) {
  QuickLock lock;
  long counter = 0;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < GetParam().threads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < GetParam().rounds; ++i) {
        std::lock_guard<QuickLock> guard(lock);
        if (inside.fetch_add(1) != 0) ++overlaps;
        ++counter;
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, long(GetParam().threads) * GetParam().rounds);
}

const Contention kContentions[] = {
    {"OneThread", 1, 1000},
    {"TwoThreads", 2, 100000},
    {"EightThreads", 8, 50000},
};

INSTANTIATE_TEST_SUITE_P(Contentions, QuickLockThreads, ::testing::ValuesIn(kContentions),
                         [](const ::testing::TestParamInfo<Contention> &info) { return info.param.name; });

// A thread that finds the lock held sleeps until it is given back, then gets it.
TEST(QuickLockThreadsWake, WaiterGetsTheLockOnceGivenBack) {
  QuickLock lock;
  std::atomic<bool> entered{false};
  lock.lock();
  std::thread waiter([&] {
    std::lock_guard<QuickLock> guard(lock);
    entered = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load()) << "got in while the lock was held";
  lock.unlock();
  waiter.join();
  EXPECT_TRUE(entered.load());
  // Free again: taken and given back at once.
  lock.lock();
  lock.unlock();
}

}  // namespace
