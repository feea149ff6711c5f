// Work done once, on first use, from whichever thread gets there first. Once
// done it costs one load: libstdc++'s std::call_once sets thread-local state
// and calls pthread_once on every call, done or not.
#ifndef CFSTANDIN_ONCE_H
#define CFSTANDIN_ONCE_H

#include <atomic>
#include <mutex>

namespace cfstandin {

class Once {
 public:
  template <typename Work>
  void Run(Work &&work) {
    if (done_.load(std::memory_order_acquire)) return;
    std::call_once(flag_, [&] {
      work();
      done_.store(true, std::memory_order_release);
    });
  }

 private:
  std::once_flag flag_;
  std::atomic<bool> done_{false};
};

}  // namespace cfstandin

#endif
