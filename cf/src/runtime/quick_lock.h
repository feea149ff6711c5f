// A mutex that costs one locked instruction to take and one to give back when
// nobody waits: glibc's pthread mutex spends some 75 instructions on the
// pair, which a short section taken on every call (the bundle registry's)
// pays each time. Threads that find it held sleep on a futex. Use it through
// std::lock_guard or std::unique_lock.
#ifndef CFSTANDIN_QUICK_LOCK_H
#define CFSTANDIN_QUICK_LOCK_H

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace cfstandin {

class QuickLock {
 public:
  QuickLock() = default;
  QuickLock(const QuickLock &) = delete;
  QuickLock &operator=(const QuickLock &) = delete;

  void lock() {
    int expected = kFree;
    if (state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
      return;
    LockContended(expected);
  }
  void unlock() {
    if (state_.exchange(kFree, std::memory_order_release) == kWaitedOn) Wake();
  }

 private:
  // Free; held with no thread asleep on it; held, and a thread may sleep.
  enum : int { kFree = 0, kHeld = 1, kWaitedOn = 2 };

  // Marks the lock waited on and sleeps until it was free when marked: a
  // thread that takes it so leaves it marked, so its unlock wakes the next.
  __attribute__((noinline)) void LockContended(int seen) {
    if (seen != kWaitedOn) seen = state_.exchange(kWaitedOn, std::memory_order_acquire);
    while (seen != kFree) {
      syscall(SYS_futex, Word(), FUTEX_WAIT_PRIVATE, kWaitedOn, nullptr, nullptr, 0);
      seen = state_.exchange(kWaitedOn, std::memory_order_acquire);
    }
  }
  __attribute__((noinline)) void Wake() {
    syscall(SYS_futex, Word(), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
  int *Word() { return reinterpret_cast<int *>(&state_); }

  static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex word is the atomic itself");
  std::atomic<int> state_{kFree};
};

}  // namespace cfstandin

#endif
