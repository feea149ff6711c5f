// Platform seams: the system-log writer (syslog plus a capturing sink) and the
// zeroed allocation with a one-shot failure for tests. Thread-safe.
#include <CFStandIn/Platform.h>
#include <syslog.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

struct LogState {
  // Recursive: a sink may itself write a message. Held during the sink call, so
  // once CFStandInSetLogSink returns, the old sink is not called again.
  std::recursive_mutex lock;
  CFStandInLogSink sink = nullptr;
  void *context = nullptr;
};

LogState &Log() {
  static LogState *state = new LogState;  // outlives every thread that may log at exit
  return *state;
}

std::atomic<bool> g_syslogEnabled{true};
std::atomic<long> g_allocations{0};
std::atomic<long> g_failCountdown{-1};  // -1: disarmed

// True when this call is the armed one; disarms the seam then.
bool TakeArmedFailure() {
  long remaining = g_failCountdown.load(std::memory_order_relaxed);
  while (remaining >= 0) {
    const long next = remaining == 0 ? -1 : remaining - 1;
    if (g_failCountdown.compare_exchange_weak(remaining, next, std::memory_order_acq_rel))
      return remaining == 0;
  }
  return false;
}

}  // namespace

extern "C" {

void CFStandInSystemLog(const char *message) {
  if (message == nullptr) return;
  if (g_syslogEnabled.load(std::memory_order_relaxed)) syslog(LOG_NOTICE, "%s", message);
  LogState &log = Log();
  std::lock_guard<std::recursive_mutex> guard(log.lock);
  if (log.sink != nullptr) log.sink(log.context, message);
}

CFStandInLogSink CFStandInSetLogSink(CFStandInLogSink sink, void *context) {
  LogState &log = Log();
  std::lock_guard<std::recursive_mutex> guard(log.lock);
  const CFStandInLogSink previous = log.sink;
  log.sink = sink;
  log.context = sink != nullptr ? context : nullptr;
  return previous;
}

void CFStandInSetSyslogEnabled(Boolean enabled) {
  g_syslogEnabled.store(enabled != 0, std::memory_order_relaxed);
}

void *CFStandInAllocateZeroed(size_t count, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (TakeArmedFailure()) return nullptr;
  return std::calloc(count, size);
}

void CFStandInFree(void *pointer) { std::free(pointer); }

void CFStandInFailAllocationAt(long n) { g_failCountdown.store(n < 0 ? -1 : n, std::memory_order_release); }

long CFStandInAllocationCount(void) { return g_allocations.load(std::memory_order_relaxed); }

}  // extern "C"
