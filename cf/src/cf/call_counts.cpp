// Per-function call counters: a fixed, lock-free table keyed by function name,
// so counting is cheap and safe from any thread; call sites keep their slot.
#include <CFStandIn/Testing.h>

#include <cstring>

#include "runtime.h"

namespace cfstandin {

struct CallCounter {
  std::atomic<const char *> name{nullptr};
  std::atomic<long> count{0};
};

namespace {

constexpr size_t kSlots = 2048;  // a power of two, well above the number of public functions

using Slot = CallCounter;

Slot g_slots[kSlots];
// Initial-exec: read straight off the thread pointer on every counted call,
// not through __tls_get_addr.
thread_local int t_uncountedDepth __attribute__((tls_model("initial-exec"))) = 0;

size_t HashName(const char *name) {
  size_t hash = 2166136261u;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p) {
    hash = (hash ^ *p) * 16777619u;
  }
  return hash;
}

// The slot of `name`; with `create`, claims a free one on first use.
Slot *FindSlot(const char *name, bool create) {
  for (size_t i = 0, index = HashName(name) & (kSlots - 1); i < kSlots;
       ++i, index = (index + 1) & (kSlots - 1)) {
    Slot &slot = g_slots[index];
    const char *held = slot.name.load(std::memory_order_acquire);
    if (held == nullptr) {
      if (!create) return nullptr;
      if (slot.name.compare_exchange_strong(held, name, std::memory_order_acq_rel)) return &slot;
      // Another thread claimed it just now: `held` is its name; fall through to compare.
    }
    if (std::strcmp(held, name) == 0) return &slot;
  }
  return nullptr;
}

}  // namespace

CallCounter *CounterFor(const char *functionName) {
  // Names come from __func__ and live for the process.
  return functionName != nullptr ? FindSlot(functionName, true) : nullptr;
}

void CountCallOn(CallCounter *counter) {
  if (t_uncountedDepth > 0 || counter == nullptr) return;
  counter->count.fetch_add(1, std::memory_order_relaxed);
}

void CountCall(const char *functionName) {
  if (t_uncountedDepth > 0 || functionName == nullptr) return;
  CountCallOn(CounterFor(functionName));
}

UncountedScope::UncountedScope() { ++t_uncountedDepth; }
UncountedScope::~UncountedScope() { --t_uncountedDepth; }

}  // namespace cfstandin

extern "C" {

long CFStandInCallCount(const char *functionName) {
  if (functionName == nullptr) return 0;
  const cfstandin::Slot *slot = cfstandin::FindSlot(functionName, false);
  return slot != nullptr ? slot->count.load(std::memory_order_relaxed) : 0;
}

void CFStandInResetCallCounts(void) {
  for (cfstandin::Slot &slot : cfstandin::g_slots) slot.count.store(0, std::memory_order_relaxed);
}

long CFStandInTotalCallCount(void) {
  long total = 0;
  for (const cfstandin::Slot &slot : cfstandin::g_slots) total += slot.count.load(std::memory_order_relaxed);
  return total;
}

}  // extern "C"
