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

# What ctest runs: a GoogleTest executable once, whole (not once per test); any
# other program with its own arguments. Scripts are skipped: memcheck is for
# our binaries. One line each, tab-separated: working folder, the test's
# environment settings (each as ENV:NAME=value), then the command.
mapfile -t runs < <(ctest --test-dir "$dir" --show-only=json-v1 | python3 -c '
import json, sys
runs = {}
for test in json.load(sys.stdin).get("tests", []):
    command = test.get("command") or []
    if not command:
        continue
    with open(command[0], "rb") as f:
        if f.read(4) != b"\x7fELF":
            continue
    cwd = next((p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), ".")
    env = next((p["value"] for p in test.get("properties", []) if p["name"] == "ENVIRONMENT"), [])
    if any(a.startswith("--gtest_filter") for a in command[1:]):
        command = [command[0], "--gtest_brief=1"]
    runs.setdefault(tuple(["ENV:" + e for e in env] + command), cwd)
for command, cwd in sorted(runs.items()):
    print("\t".join([cwd] + list(command)))
')
if [ $# -gt 0 ]; then
  kept=()
  for run in "${runs[@]}"; do
    IFS=$'\t' read -r -a fields <<<"$run"
    for want in "$@"; do
      [[ "$run" == *"/$want"$'\t'* || "$run" == *"/$want" ]] && kept+=("$run")
    done
  done
  runs=("${kept[@]}")
fi
[ ${#runs[@]} -eq 0 ] && { echo "no test executable found in $dir" >&2; exit 1; }

logs="$(cd "$dir" && pwd)/valgrind"
mkdir -p "$logs"
# memcheck reads a library's symbols from its file: let the simulated host load
# file copies of the plug-in (not in-memory ones), into a folder of this run.
copies="$(cd "$dir" && pwd)/valgrind-copies"
rm -rf "$copies" && mkdir -p "$copies"
export HOSTSIM_KEEP_COPIES=1 TMPDIR="$copies"
# No gdb server (--vgdb=no): its pipes would stay in the temp folder of a
# process that a test kills on purpose.
run_one() {  # label, working folder, ENV:settings..., command...
  local label=$1 cwd=$2
  shift 2
  local -a settings=()
  while [ $# -gt 0 ] && [[ "$1" == ENV:* ]]; do
    settings+=("${1#ENV:}")
    shift
  done
  (cd "$cwd" && for s in "${settings[@]}"; do export "$s"; done && valgrind --tool=memcheck --vgdb=no --error-exitcode=99 --leak-check=full \
      --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
      --track-origins=yes --num-callers=30 --suppressions="$supp" \
      --trace-children=yes --trace-children-skip='/bin/*,/usr/bin/*,/usr/sbin/*' \
      --log-file="$logs/$label.%p.log" "$@") >"$logs/$label.out" 2>&1
}

failed=()
job_done() {  # label, exit status
  local name=$1
  if [ "$2" -eq 0 ]; then
    echo "$name: clean" >&2
  else
    echo "$name: FAILED (see $logs/$name.*)" >&2
    grep -h -m 40 -E 'Invalid|uninitialised|definitely lost|indirectly lost|ERROR SUMMARY: [1-9]|FAILED' \
      "$logs/$name".* >&2 || true
    failed+=("$name")
  fi
}

. scripts/job_pool.sh
rm -f "$logs"/*.log "$logs"/*.out
n=0
for run in "${runs[@]}"; do
  IFS=$'\t' read -r -a fields <<<"$run"
  n=$((n + 1))
  exe=
  for f in "${fields[@]:1}"; do [[ "$f" == ENV:* ]] || { exe=$f; break; }; done
  label="$(basename "$exe")-$n"
  pool_run "$parallel" "$label" run_one "$label" "${fields[@]}"
done
pool_drain

if [ ${#failed[@]} -gt 0 ]; then
  echo "memcheck failures: ${failed[*]}" >&2
  exit 1
fi
