// Fixed-iteration measurement under callgrind: each case runs its operation
// a few times to warm up, then a fixed number of times with event collection
// on, and dumps the count under a label the report script reads back. Outside
// valgrind the same code runs the operation and checks its result, so a
// driver that measures the wrong thing fails without valgrind too.
#ifndef KQZ_BENCH_INSTRUCTIONS_MEASURE_H
#define KQZ_BENCH_INSTRUCTIONS_MEASURE_H

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace instr {

// Failures found while measuring; the driver's exit status.
inline int &Failures() {
  static int failures = 0;
  return failures;
}

inline void Fail(const std::string &name, const char *why) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), why);
  ++Failures();
}

// `op` returns false when its result is wrong. The label is
// "<name> ops=<iterations> units=<units>": `units` is what one operation
// handles (bytes, bundles), for the rows counted per unit.
// Outside valgrind one pass stands for the fixed count.
template <typename Op>
void Measure(const std::string &name, long underValgrind, double units, Op &&op) {
  const long iterations = RUNNING_ON_VALGRIND ? underValgrind : 1;
  // Warm-up: first-use work (look-ups, caches, lazy reads) stays out.
  for (int i = 0; i < 2; ++i)
    if (!op()) return Fail(name, "wrong result while warming up");
  bool ok = true;
  // System calls are counted whether or not collection is on: what came
  // before the loop is dropped here.
  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  for (long i = 0; i < iterations; ++i) {
    ok &= op();
    // Memory may have changed: a pure call (memchr) is made again each time,
    // not hoisted out of the loop.
    asm volatile("" ::: "memory");
  }
  CALLGRIND_TOGGLE_COLLECT;
  char label[256];
  std::snprintf(label, sizeof label, "%s ops=%ld units=%g", name.c_str(), iterations, units);
  CALLGRIND_DUMP_STATS_AT(label);
  if (!ok) Fail(name, "wrong result");
}

}  // namespace instr

#endif
