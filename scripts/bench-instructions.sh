#!/usr/bin/env bash
# Counts the instructions of each hot path and of its baseline under
# callgrind, and prints per operation (or per byte, per bundle) both counts,
# the ratio, the target and PASS or MISS. Exits 1 when a gated row misses.
# The counts are deterministic for a given build and input, so this is a
# regression gate that does not depend on the machine's load.
#
#   scripts/bench-instructions.sh [--markdown]
#
# BENCH_BUILD_DIR overrides the build directory (default: build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."

report_flags=()
while [ $# -gt 0 ]; do
  case "$1" in
    --markdown) report_flags+=("$1"); shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

command -v valgrind >/dev/null || { echo "valgrind is needed (scripts/deps.sh)" >&2; exit 1; }

drivers=(kqz_instr_internal kqz_instr_dispatch)
# Heap figures are glibc's: this one runs without valgrind.
memory_driver=kqz_mem_internal
build=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKQZ_BENCH=ON >/dev/null
cmake --build "$build" -j"${BENCH_JOBS:-$(nproc)}" --target "${drivers[@]}" "$memory_driver" >&2

out="$build/instruction-results/$(date -u +%Y%m%dT%H%M%SZ)"
mkdir -p "$out"
for driver in "${drivers[@]}"; do
  echo "== $driver" >&2
  # Nothing is counted until a driver turns collection on around a measured
  # loop; each loop's count is dumped to a file of its own. System calls are
  # counted too, for the rows whose cost is the file system's.
  valgrind --tool=callgrind --collect-atstart=no --collect-systime=yes \
    --callgrind-out-file="$out/callgrind.out.$driver.%p" -q "$build/bench/instructions/$driver" >&2
done
# The UTF-32 rows with glibc's copies and fills in vector loops at every size
# (why: bench/instructions/internal_driver.cpp, CopiesInVectorLoops).
echo "== kqz_instr_internal utf32" >&2
GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=0x1000000:glibc.cpu.x86_rep_stosb_threshold=0x1000000 \
  valgrind --tool=callgrind --collect-atstart=no --collect-systime=yes \
  --callgrind-out-file="$out/callgrind.out.kqz_instr_internal_utf32.%p" -q \
  "$build/bench/instructions/kqz_instr_internal" utf32 >&2
echo "== $memory_driver" >&2
"$build/bench/instructions/$memory_driver" "$out" >&2
# The dumps of one process are numbered after its own out file; the final one
# (counted outside any loop) carries no label and is skipped by the report.
echo
echo "instructions (results in $out):"
python3 bench/instructions/report.py "${report_flags[@]}" "$out"
