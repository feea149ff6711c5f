#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs each for a
# bounded time from its seed corpus. Fails on a crash, leak, timeout or
# sanitizer report; the input that triggered it is kept in the artifacts folder.
#
#   FUZZ_SECONDS=60 scripts/fuzz.sh            # every fuzzer, in parallel
#   scripts/fuzz.sh info_plist strings_table   # some of them
# Environment: FUZZ_SECONDS (default 60), FUZZ_BUILD_DIR (default build-fuzz),
# FUZZ_PARALLEL (default: one process per fuzzer at once; 1 runs them in turn).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

seconds=${FUZZ_SECONDS:-60}
dir=${FUZZ_BUILD_DIR:-build-fuzz}
mkdir -p "$dir"
cmake --preset fuzz -B "$dir" >/dev/null
# The fuzzers the build defines, unless some are named.
fuzzers=("$@")
[ ${#fuzzers[@]} -eq 0 ] && [ -f "$dir/fuzz/fuzzers.txt" ] && mapfile -t fuzzers <"$dir/fuzz/fuzzers.txt"
[ ${#fuzzers[@]} -eq 0 ] && { echo "no fuzzer is defined in $dir" >&2; exit 1; }
parallel=${FUZZ_PARALLEL:-${#fuzzers[@]}}
cmake --build "$dir" -j"$(nproc)" --target "${fuzzers[@]/#/fuzz_}" >"$dir/fuzz-build.log" 2>&1 || {
  tail -n 40 "$dir/fuzz-build.log" >&2
  exit 1
}

out="$dir/fuzz-runs"
mkdir -p "$out"
# Third-party string tables and plists (tests/data): extra seeds.
extra_seeds() {
  local real=tests/data
  case "$1" in
    strings_table|info_plist) [ -d "$real" ] && find "$real" -mindepth 1 -type d | head -n 20 ;;
  esac
  return 0
}

# The readers' inputs may be long: nesting past 256 levels shows only in an
# XML list of about 4 KB or more.
max_len() {
  case "$1" in
    strings_table|info_plist|plugin_info_value) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

run_one() {
  local name=$1
  local work="$out/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  # The repository's corpus is read, never written: new inputs go to the work copy.
  local -a seeds=("fuzz/corpus/$name")
  while IFS= read -r extra; do seeds+=("$extra"); done < <(extra_seeds "$name")
  # Recording one frame per allocation instead of 30 makes each run about a
  # fifth faster; a finding is replayed below with the full stacks.
  local status=0
  sanitized 1 "$dir/fuzz/fuzz_$name" "$work/corpus" "${seeds[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$name")" \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$work/log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    local input
    for input in "$work/artifacts"/*; do
      [ -f "$input" ] || continue
      sanitized 30 "$dir/fuzz/fuzz_$name" -timeout=10 -rss_limit_mb=2048 "$input" >>"$work/replay.log" 2>&1 || true
    done
  fi
  return "$status"
}

sanitized() {  # allocation frames to record, command...
  local frames=$1
  shift
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:malloc_context_size=$frames:${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" "$@"
}

failed=()
job_done() {  # name, exit status
  local name=$1
  if [ "$2" -eq 0 ]; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name/log" | tail -n 1)
    echo "fuzz_$name: no finding in ${seconds}s, ${runs:-?} runs" >&2
  else
    echo "fuzz_$name: FINDING (log: $out/$name/log, input: $out/$name/artifacts/," \
      "replayed with full stacks: $out/$name/replay.log)" >&2
    grep -m 30 -E 'ERROR|SUMMARY|runtime error|==[0-9]+==|deadly signal|Test unit written' "$out/$name/log" >&2 || true
    [ -f "$out/$name/replay.log" ] && grep -m 60 -E '^ *#[0-9]+ |ERROR|SUMMARY|runtime error' "$out/$name/replay.log" >&2 || true
    failed+=("$name")
  fi
}

. scripts/job_pool.sh
for name in "${fuzzers[@]}"; do pool_run "$parallel" "$name" run_one "$name"; done
pool_drain

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzers with findings: ${failed[*]}" >&2
  exit 1
fi
