// Per-function call counters: a fixed, lock-free table keyed by function name,
// so counting is cheap and safe from any thread; call sites keep their slot.
// Each thread counts in a block of its own, so threads calling at once never
// write the same cache line; a read adds the blocks up.
#include <CFStandIn/Testing.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "runtime/runtime.h"

namespace cfstandin {

struct CallCounter {
  std::atomic<const char *> name{nullptr};
  std::atomic<long> ended{0};  // the counts of threads that have ended
  std::atomic<long> base{0};   // the total at the last reset
};

namespace {

constexpr size_t kSlots = 2048;  // a power of two, well above the number of public functions

using Slot = CallCounter;

Slot g_slots[kSlots];

// One thread's counts; only that thread writes them.
struct ThreadCounts {
  std::atomic<long> counts[kSlots] = {};
  ThreadCounts *next = nullptr;
};

// The blocks of the threads alive; the lock guards the list, not the counts.
std::mutex &ThreadsLock() {
  static std::mutex *lock = new std::mutex;  // used until the last thread ends
  return *lock;
}
ThreadCounts *g_threads = nullptr;

// Initial-exec: read straight off the thread pointer on every counted call,
// not through __tls_get_addr.
thread_local int t_uncountedDepth __attribute__((tls_model("initial-exec"))) = 0;
thread_local ThreadCounts *t_counts __attribute__((tls_model("initial-exec"))) = nullptr;
// Set once the thread's block is gone: calls made while the thread ends (from
// other thread-local destructors) count on the shared slots directly.
thread_local bool t_ended __attribute__((tls_model("initial-exec"))) = false;

// Adds the thread's block to the shared slots when the thread ends.
struct ThreadCountsOwner {
  std::unique_ptr<ThreadCounts> block;
  ~ThreadCountsOwner() {
    if (!block) return;
    std::lock_guard<std::mutex> guard(ThreadsLock());
    for (ThreadCounts **link = &g_threads; *link != nullptr; link = &(*link)->next) {
      if (*link == block.get()) {
        *link = block->next;
        break;
      }
    }
    for (size_t i = 0; i < kSlots; ++i)
      g_slots[i].ended.fetch_add(block->counts[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    t_counts = nullptr;
    t_ended = true;
  }
};
thread_local ThreadCountsOwner t_owner;

ThreadCounts *JoinThread() {
  auto block = std::make_unique<ThreadCounts>();
  std::lock_guard<std::mutex> guard(ThreadsLock());
  block->next = g_threads;
  g_threads = block.get();
  t_counts = block.get();
  t_owner.block = std::move(block);
  return t_counts;
}

// Every call counted on `slot` so far, ended threads included.
long TotalOf(const Slot &slot) {
  const size_t index = static_cast<size_t>(&slot - g_slots);
  long total = slot.ended.load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> guard(ThreadsLock());
  for (const ThreadCounts *block = g_threads; block != nullptr; block = block->next)
    total += block->counts[index].load(std::memory_order_relaxed);
  return total;
}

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

// A counter's place in g_slots, and in every thread's block.
size_t IndexOf(const CallCounter *counter) { return static_cast<size_t>(counter - g_slots); }

// The first call a thread counts, and those made while it ends.
__attribute__((noinline)) void CountFirstOrLast(CallCounter *counter) {
  if (t_ended) {
    counter->ended.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  std::atomic<long> &cell = JoinThread()->counts[IndexOf(counter)];
  cell.store(cell.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void CountCallOn(CallCounter *counter) {
  if (t_uncountedDepth > 0 || counter == nullptr) return;
  ThreadCounts *block = t_counts;
  if (block == nullptr) return CountFirstOrLast(counter);
  // The one writer of its cell: a plain increment, no locked instruction.
  std::atomic<long> &cell = block->counts[IndexOf(counter)];
  cell.store(cell.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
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
  return slot != nullptr ? cfstandin::TotalOf(*slot) - slot->base.load(std::memory_order_relaxed) : 0;
}

// Counts are never written back: the totals of now become the base.
void CFStandInResetCallCounts(void) {
  for (cfstandin::Slot &slot : cfstandin::g_slots)
    slot.base.store(cfstandin::TotalOf(slot), std::memory_order_relaxed);
}

long CFStandInTotalCallCount(void) {
  long total = 0;
  for (const cfstandin::Slot &slot : cfstandin::g_slots)
    total += cfstandin::TotalOf(slot) - slot.base.load(std::memory_order_relaxed);
  return total;
}

}  // extern "C"
