#!/usr/bin/env bash
# Sanitizer runs: ASan+UBSan build and the whole test suite; TSan build and the
# concurrency tests. Fails on any test failure or sanitizer report.
#
#   scripts/sanitize.sh            # both
#   scripts/sanitize.sh asan|tsan  # one
# Build folders: $SANITIZE_BUILD_PREFIX-asan and -tsan (default: build-asan, build-tsan).
# The sanitizer options and the TSan test filter are those of the test presets
# (CMakePresets.json); ASAN_OPTIONS, UBSAN_OPTIONS and TSAN_OPTIONS from the
# environment are added to them, TSAN_TEST_FILTER replaces the filter.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

prefix=${SANITIZE_BUILD_PREFIX:-build}
jobs=${JOBS:-$(nproc)}
which=${1:-all}
# A value of a test preset: preset_value PRESET filter, or PRESET environment NAME.
preset_value() {
  python3 - "$@" <<'PY'
import json, sys
presets = json.load(open("CMakePresets.json"))["testPresets"]
preset = next(p for p in presets if p["name"] == sys.argv[1])
if sys.argv[2] == "filter":
    print(preset["filter"]["include"]["name"])
else:
    print(preset["environment"][sys.argv[3]])
PY
}

# Tests whose names say they run threads; TSan is for these.
tsan_filter=${TSAN_TEST_FILTER:-$(preset_value tsan filter)}

configure_and_build() {  # preset, folder
  cmake --preset "$1" -B "$2" >/dev/null
  cmake --build "$2" -j"$jobs"
}

run_asan() {
  local dir="$prefix-asan"
  echo "== ASan+UBSan: $dir" >&2
  configure_and_build asan "$dir"
  ASAN_OPTIONS="$(preset_value asan environment ASAN_OPTIONS):${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="$(preset_value asan environment UBSAN_OPTIONS):${UBSAN_OPTIONS:-}" \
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
  TSAN_OPTIONS="$(preset_value tsan environment TSAN_OPTIONS):${TSAN_OPTIONS:-}" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" -R "$tsan_filter"
}

case "$which" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan; run_tsan ;;
  *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
