// The look-up convention of every host accessor: resolve on first use, keep
// the answer in the accessor's own slot, ask again while the answer is null.
#ifndef KQZ_FRAME_HOST_SERVICE_H
#define KQZ_FRAME_HOST_SERVICE_H

#include <atomic>

#include "frame/state.h"

// Slots are filled by whichever thread first needs them; relaxed atomics keep
// that race defined (two first uses store the same answer).
template <typename Proc, typename Lookup>
Proc CachedLookup(std::atomic<Proc> &slot, Lookup lookup) {
  Proc proc = slot.load(std::memory_order_relaxed);
  if (proc != nullptr) return proc;
  proc = reinterpret_cast<Proc>(lookup());
  slot.store(proc, std::memory_order_relaxed);
  return proc;
}

// One host service reached through gResolver by name. Constant-initialised,
// so a function-local static of this type needs no guard.
template <typename Proc>
class HostService {
 public:
  explicit constexpr HostService(const char *name) : name_(name) {}

  // The entry point, or null when the host lacks the service.
  Proc get() {
    return CachedLookup(slot_,
                        [this]() -> void * { return gResolver != nullptr ? gResolver(name_) : nullptr; });
  }

 private:
  const char *name_;
  std::atomic<Proc> slot_{nullptr};
};

#endif
