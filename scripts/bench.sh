#!/usr/bin/env bash
# Builds the benchmarks in Release in a directory of their own, runs each with
# repetitions, and prints every ratio (medians against a baseline measured in
# the same run) with its spread over the repetitions, its target and PASS or
# MISS. The console shows the aggregates; the JSON keeps every repetition.
#
#   scripts/bench.sh [--reps N] [--min-time SECONDS] [--only BINARY]... [--markdown] [--strict]
#
# BENCH_BUILD_DIR overrides the build directory (default: build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."

# Nine or more: the spread printed beside each ratio needs them.
reps=9
min_time=0.2
only=()
report_flags=(--rows)
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2 ;;
    --min-time) min_time=$2; shift 2 ;;
    --only) only+=("$2"); shift 2 ;;
    --markdown|--strict) report_flags+=("$1"); shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

binaries=(kqz_bench_dispatch kqz_bench_strings kqz_bench_utf32 kqz_bench_bundles kqz_bench_value_typing
  kqz_bench_threads)
[ ${#only[@]} -gt 0 ] && binaries=("${only[@]}")

build=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKQZ_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${binaries[@]}" >&2

out="$build/bench-results/$(date -u +%Y%m%dT%H%M%SZ)"
mkdir -p "$out"
for bin in "${binaries[@]}"; do
  echo "== $bin" >&2
  # Repetitions in random order, so a change in machine load hits subject and
  # baseline alike. Not for the bundles: bundles that the all-bundles array
  # keeps alive would let later directory runs find their bundles alive.
  interleave=true
  [ "$bin" = kqz_bench_bundles ] && interleave=false
  "$build/bench/$bin" --benchmark_repetitions="$reps" --benchmark_display_aggregates_only=true \
    --benchmark_enable_random_interleaving="$interleave" --benchmark_min_time="$min_time" \
    --benchmark_out="$out/$bin.json" --benchmark_out_format=json >&2
done

echo
echo "ratios (medians of $reps runs; results in $out):"
python3 bench/ratios.py "${report_flags[@]}" "$out"/*.json
