// Lock count of an object or string, split into the plug-in's locks and host
// code's locks, in one atomic word so both change together.
#ifndef HOSTSIM_SRC_LOCK_COUNT_H
#define HOSTSIM_SRC_LOCK_COUNT_H

#include <atomic>
#include <cstdint>

namespace hostsim::detail {

class LockCount {
 public:
  enum class Drop { Done, NotHeld, Last };

  int64_t total() const { return Total(word_.load(std::memory_order_acquire)); }
  int64_t hostCode() const { return Host(word_.load(std::memory_order_acquire)); }
  int64_t plugin() const {
    uint64_t w = word_.load(std::memory_order_acquire);
    return Total(w) - Host(w);
  }

  void AddPlugin() { word_.fetch_add(1, std::memory_order_acq_rel); }
  void AddHostCode() { word_.fetch_add(kHostOne + 1, std::memory_order_acq_rel); }
  Drop DropPlugin() {
    return Update([](uint64_t w, uint64_t &next) {
      if (Total(w) - Host(w) <= 0) return false;
      next = w - 1;
      return true;
    });
  }
  Drop DropHostCode() {
    return Update([](uint64_t w, uint64_t &next) {
      if (Host(w) <= 0) return false;
      next = w - kHostOne - 1;
      return true;
    });
  }
  // One lock of the plug-in becomes host code's; false when the plug-in holds none.
  bool PluginToHostCode() {
    return Update([](uint64_t w, uint64_t &next) {
             if (Total(w) - Host(w) <= 0) return false;
             next = w + kHostOne;
             return true;
           }) != Drop::NotHeld;
  }

 private:
  static constexpr uint64_t kHostOne = uint64_t{1} << 32;
  static int64_t Total(uint64_t w) { return static_cast<int64_t>(w & 0xFFFFFFFFu); }
  static int64_t Host(uint64_t w) { return static_cast<int64_t>(w >> 32); }
  template <class F>
  Drop Update(F step) {
    uint64_t w = word_.load(std::memory_order_acquire);
    uint64_t next = 0;
    do {
      if (!step(w, next)) return Drop::NotHeld;
    } while (!word_.compare_exchange_weak(w, next, std::memory_order_acq_rel, std::memory_order_acquire));
    return Total(next) == 0 ? Drop::Last : Drop::Done;
  }
  std::atomic<uint64_t> word_{0};
};

}  // namespace hostsim::detail

#endif
