#!/usr/bin/env bash
# Mutation run: applies each breakage of scripts/mutations.txt, one at a time,
# to a scratch copy of the tree, rebuilds what changed, runs the test suite
# (benchmarks left out) and reports every breakage that no test caught.
# Exits non-zero when one survives, does not build, or no longer applies.
#
#   scripts/mutate.sh                    # every breakage on the list
#   scripts/mutate.sh utf32-boundary ... # some of them, by name
#   scripts/mutate.sh --check            # only test that every fragment applies
# Environment: MUTATE_DIR (scratch folder, default a new one under /tmp),
# MUTATE_KEEP=1 (keep it afterwards), JOBS (default nproc),
# MUTATE_TEST_TIMEOUT (seconds per test, default 120), MUTATE_FULL=1 (run the
# whole suite per breakage and count every test that catches it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
list="$root/scripts/mutations.txt"
jobs=${JOBS:-$(nproc)}
timeout=${MUTATE_TEST_TIMEOUT:-120}
# The first failing test ends a run, unless MUTATE_FULL=1 asks for every one.
stop=--stop-on-failure
[ "${MUTATE_FULL:-0}" = 1 ] && stop=

check_only=0
if [ "${1:-}" = "--check" ]; then
  check_only=1
  shift
fi

# The list's parser and applier: "names" prints the chosen names, "apply NAME
# DIR" changes the tree in DIR, "check DIR" tests every block against DIR.
mutator() {
  python3 - "$list" "$@" <<'PY'
import sys

def parse(path):
    blocks, block, current = [], None, None
    for number, line in enumerate(open(path, encoding="utf-8").read().splitlines(), 1):
        if line.startswith("#") or not line.strip():
            continue
        where = f"{path}:{number}"
        if line.startswith("== "):
            block = {"name": line[3:].strip(), "why": "", "changes": [], "where": where}
            blocks.append(block)
            current = None
        elif block is None:
            sys.exit(f"{where}: a block starts with '== name'")
        elif line.startswith("why:"):
            block["why"] = line[4:].strip()
        elif line.startswith("file:"):
            current = line[5:].strip()
        elif line.startswith("- ") and current:
            block["changes"].append([current, line[2:].replace("\\n", "\n"), None, where])
        elif line.startswith("+") and block["changes"] and block["changes"][-1][2] is None:
            block["changes"][-1][2] = line[2:].replace("\\n", "\n")
        else:
            sys.exit(f"{where}: not a 'why:', 'file:', '- fragment' or '+ replacement' line")
    for b in blocks:
        if not b["changes"] or any(c[2] is None for c in b["changes"]):
            sys.exit(f"{b['where']}: {b['name']} needs '- fragment' / '+ replacement' pairs")
    return blocks

def apply(block, tree, write):
    texts = {}
    for path, fragment, replacement, where in block["changes"]:
        text = texts.get(path)
        if text is None:
            try:
                text = open(f"{tree}/{path}", encoding="utf-8").read()
            except OSError as e:
                return f"{where}: {e}"
        found = text.count(fragment)
        if found != 1:
            return f"{where}: the fragment occurs {found} times in {path}"
        texts[path] = text.replace(fragment, replacement)
    if write:
        for path, text in texts.items():
            open(f"{tree}/{path}", "w", encoding="utf-8").write(text)
    return None

blocks = parse(sys.argv[1])
command, args = sys.argv[2], sys.argv[3:]
by_name = {b["name"]: b for b in blocks}
if command == "names":
    for name in args or [b["name"] for b in blocks]:
        if name not in by_name:
            sys.exit(f"no breakage named {name}")
        print(name)
elif command == "why":
    print(by_name[args[0]]["why"])
elif command == "files":
    print("\n".join(sorted({c[0] for c in by_name[args[0]]["changes"]})))
elif command == "apply":
    problem = apply(by_name[args[0]], args[1], True)
    if problem:
        sys.exit(problem)
elif command == "check":
    problems = [p for p in (apply(b, args[0], False) for b in blocks) if p]
    for p in problems:
        print(p, file=sys.stderr)
    sys.exit(1 if problems else 0)
PY
}

if [ "$check_only" = 1 ]; then
  mutator check "$root"
  echo "every breakage on the list applies"
  exit 0
fi

scripts/deps.sh
names=$(mutator names "$@")
scratch=${MUTATE_DIR:-$(mktemp -d /tmp/kqz-mutate.XXXXXX)}
mkdir -p "$scratch"
[ "${MUTATE_KEEP:-0}" = 1 ] || trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
build="$scratch/build"
logs="$scratch/logs"
rm -rf "$tree"
mkdir -p "$tree" "$logs"

# The working tree as it is (committed or not), without build folders.
git ls-files -co --exclude-standard -z | tar -cf - --null -T - | tar -xf - -C "$tree"
# A kept build may hold objects of a breakage that a run did not get to
# rebuild: the files any earlier run broke are compiled again.
touched="$scratch/touched"
if [ -f "$touched" ]; then
  sort -u "$touched" | while read -r f; do [ -f "$tree/$f" ] && touch "$tree/$f"; done
fi

echo "== baseline build and suite in $scratch" >&2
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQZ_BENCH=OFF >"$logs/configure.log"
if ! cmake --build "$build" -j"$jobs" >"$logs/baseline-build.log" 2>&1; then
  tail -n 40 "$logs/baseline-build.log" >&2
  exit 1
fi
if ! ctest --test-dir "$build" -j"$jobs" --timeout "$timeout" >"$logs/baseline-tests.log" 2>&1; then
  echo "the unbroken suite fails; see $logs/baseline-tests.log" >&2
  tail -n 20 "$logs/baseline-tests.log" >&2
  exit 1
fi
rm -f "$touched"

survived=()
broken=()
caught=0
saved="$scratch/saved"
for name in $names; do
  files=$(mutator files "$name")
  printf '%s\n' $files >>"$touched"
  rm -rf "$saved"
  for f in $files; do mkdir -p "$saved/$(dirname "$f")" && cp "$tree/$f" "$saved/$f"; done
  # A plain copy back: the restored file is newer than the broken build, so
  # the next build compiles it again.
  restore() {
    for f in $files; do cp "$saved/$f" "$tree/$f"; done
  }
  if ! mutator apply "$name" "$tree" 2>"$logs/$name.apply.log"; then
    restore
    broken+=("$name (does not apply: $(cat "$logs/$name.apply.log"))")
    continue
  fi
  if ! cmake --build "$build" -j"$jobs" >"$logs/$name.build.log" 2>&1; then
    restore
    broken+=("$name (does not build: $logs/$name.build.log)")
    continue
  fi
  start=$SECONDS
  if ctest --test-dir "$build" -j"$jobs" --timeout "$timeout" $stop >"$logs/$name.tests.log" 2>&1; then
    survived+=("$name: $(mutator why "$name")")
    printf '%-36s SURVIVED\n' "$name"
  else
    caught=$((caught + 1))
    # ctest marks a failed, crashed or timed-out test with "***".
    failing=$(grep -E 'Test +#[0-9]+: .*\*\*\*' "$logs/$name.tests.log" |
      sed -E 's/.*Test +#[0-9]+: ([^ ]+).*/\1/' || true)
    count=$(printf '%s\n' "$failing" | grep -c . || true)
    more=""
    [ "$count" -gt 1 ] && more=" (+$((count - 1)) more)"
    printf '%-36s caught in %3ss by %s%s\n' "$name" "$((SECONDS - start))" \
      "$(printf '%s\n' "$failing" | head -n 1)" "$more"
  fi
  restore
done

echo
echo "caught: $caught, survived: ${#survived[@]}, not run: ${#broken[@]}"
for s in "${survived[@]}"; do echo "SURVIVED: $s"; done
for b in "${broken[@]}"; do echo "NOT RUN: $b"; done
[ ${#survived[@]} -eq 0 ] && [ ${#broken[@]} -eq 0 ]
