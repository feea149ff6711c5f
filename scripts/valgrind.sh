#!/usr/bin/env bash
# memcheck over the test suite: every test executable runs once, whole, under
# valgrind. Fails on any memory error and on memory definitely or indirectly
# lost; still-reachable memory (caches kept for the life of the process, the
# records handed to the host) is not a leak.
#
#   scripts/valgrind.sh                # every test executable
#   scripts/valgrind.sh cf_tests       # some of them, by file name
# Environment: VALGRIND_BUILD_DIR (default build-valgrind), VALGRIND_PARALLEL
# (default: half the processors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

dir=${VALGRIND_BUILD_DIR:-build-valgrind}
parallel=${VALGRIND_PARALLEL:-$(( ($(nproc) + 1) / 2 ))}
supp=$PWD/scripts/valgrind.supp

# A plain build: sanitizers and valgrind do not mix.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQZ_SANITIZE= -DKQZ_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"

# The executables ctest runs, each once, with the folder it runs in.
mapfile -t runs < <(ctest --test-dir "$dir" --show-only=json-v1 | python3 -c '
import json, sys
seen = {}
for test in json.load(sys.stdin).get("tests", []):
    command = test.get("command") or []
    if not command:
        continue
    cwd = next((p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), "")
    seen.setdefault(command[0], cwd)
for exe, cwd in sorted(seen.items()):
    print(exe + "\t" + cwd)
')
if [ $# -gt 0 ]; then
  wanted=" $* "
  kept=()
  for run in "${runs[@]}"; do
    exe=${run%%$'\t'*}
    [[ "$wanted" == *" $(basename "$exe") "* ]] && kept+=("$run")
  done
  runs=("${kept[@]}")
fi
[ ${#runs[@]} -eq 0 ] && { echo "no test executable found in $dir" >&2; exit 1; }

logs="$dir/valgrind"
mkdir -p "$logs"
run_one() {  # executable, working folder
  local exe=$1 cwd=${2:-$(dirname "$1")} name
  name=$(basename "$exe")
  (cd "$cwd" && valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
      --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
      --track-origins=yes --num-callers=30 --suppressions="$supp" \
      --trace-children=yes --trace-children-skip='/bin/*,/usr/bin/*,/usr/sbin/*' \
      --log-file="$PWD/$logs/$name.%p.log" \
      "$exe" --gtest_brief=1) >"$logs/$name.out" 2>&1
}

failed=()
pids=()
names=()
wait_one() {
  local pid=${pids[0]} name=${names[0]}
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
  if wait "$pid"; then
    echo "$name: clean" >&2
  else
    echo "$name: FAILED (see $logs/$name.*)" >&2
    grep -h -m 40 -E 'Invalid|uninitialised|definitely lost|indirectly lost|ERROR SUMMARY: [1-9]|FAILED' \
      "$logs/$name".* >&2 || true
    failed+=("$name")
  fi
}

rm -f "$logs"/*.log "$logs"/*.out
for run in "${runs[@]}"; do
  exe=${run%%$'\t'*}
  cwd=${run#*$'\t'}
  run_one "$exe" "$cwd" &
  pids+=($!)
  names+=("$(basename "$exe")")
  [ ${#pids[@]} -ge "$parallel" ] && wait_one
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "memcheck failures: ${failed[*]}" >&2
  exit 1
fi
