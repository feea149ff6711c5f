#!/usr/bin/env bash
# Sanitizer runs: ASan+UBSan build and the whole test suite; TSan build and the
# concurrency tests. Fails on any test failure or sanitizer report.
#
#   scripts/sanitize.sh            # both
#   scripts/sanitize.sh asan|tsan  # one
# Build folders: $SANITIZE_BUILD_PREFIX-asan and -tsan (default: build-asan, build-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

prefix=${SANITIZE_BUILD_PREFIX:-build}
jobs=${JOBS:-$(nproc)}
which=${1:-all}
# Tests whose names say they run threads; TSan is for these.
tsan_filter=${TSAN_TEST_FILTER:-Concurren|Thread}

configure_and_build() {  # preset, folder
  cmake --preset "$1" -B "$2" >/dev/null
  cmake --build "$2" -j"$jobs"
}

run_asan() {
  local dir="$prefix-asan"
  echo "== ASan+UBSan: $dir" >&2
  configure_and_build asan "$dir"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

run_tsan() {
  local dir="$prefix-tsan"
  echo "== TSan: $dir (tests matching '$tsan_filter')" >&2
  configure_and_build tsan "$dir"
  # A filter that matches nothing would pass silently.
  local count
  count=$(ctest --test-dir "$dir" -N -R "$tsan_filter" | sed -n 's/^Total Tests: //p')
  if [ "${count:-0}" -eq 0 ]; then
    echo "no test matches '$tsan_filter'" >&2
    exit 1
  fi
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" -R "$tsan_filter"
}

case "$which" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan; run_tsan ;;
  *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
