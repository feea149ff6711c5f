#!/usr/bin/env bash
# Runs the contributor's commands of the README and the docs, as they are
# written there, in a fresh clone of the committed tree, and prints how long
# each took. Fails at the first command that fails.
#
#   scripts/doc-commands.sh        # the two commands, the tool's examples, the install
#   DOCS_FULL=1 scripts/doc-commands.sh   # also the sanitizer presets by hand, the
#                                  # instruction-count gate and its quick look, one fuzzer
# DOCS_DIR: the scratch folder (default a new one under /tmp), removed afterwards
# unless DOCS_KEEP=1.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=${DOCS_DIR:-$(mktemp -d /tmp/kqz-docs.XXXXXX)}
[ "${DOCS_KEEP:-0}" = 1 ] || trap 'rm -rf "$scratch"' EXIT
clone="$scratch/clone"
git clone -q "$(pwd)" "$clone"
cd "$clone"

step() {  # a title, then the command line as the docs write it
  local title=$1
  shift
  local start=$SECONDS
  echo "== $title: $*" >&2
  if ! bash -c "$*" >"$scratch/last.log" 2>&1; then
    tail -n 30 "$scratch/last.log" >&2
    echo "FAILED after $((SECONDS - start)) s: $title" >&2
    exit 1
  fi
  echo "   ok in $((SECONDS - start)) s" >&2
}

step "README: build and run" scripts/run.sh
step "README: help" build/tools/kqz-host/kqz-host --help
step "README: interface" build/tools/kqz-host/kqz-host interface --host-version 2015.0 --json
step "README: inspect" build/tools/kqz-host/kqz-host inspect examples/Sample.app --key CFBundleName --localized Greeting
step "README: get" build/tools/kqz-host/kqz-host get examples/Sample.app CFBundleIdentifier
step "README: the test command" scripts/test.sh
step "README: install" "cmake --install build --prefix '$scratch/kqz' >/dev/null && '$scratch/kqz/bin/kqz-host' inspect"

if [ "${DOCS_FULL:-0}" = 1 ]; then
  step "reliability.md: asan preset by hand" \
    "cmake --preset asan && cmake --build --preset asan -j8 && ctest --preset asan -j8"
  step "README: the instruction-count gate" scripts/bench-instructions.sh
  step "bench/README.md: a quick look" \
    "rm -rf /tmp/cg && mkdir -p /tmp/cg &&
     valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/tmp/cg/callgrind.out.%p \
       build-bench/bench/instructions/kqz_instr_internal ascii &&
     python3 bench/instructions/report.py --partial /tmp/cg"
  step "fuzz/README.md: one target" \
    "cmake --preset fuzz && cmake --build build-fuzz -j --target fuzz_class_parameter &&
     mkdir -p /tmp/kqz-fuzz/class_parameter &&
     build-fuzz/fuzz/fuzz_class_parameter -runs=2000 /tmp/kqz-fuzz/class_parameter fuzz/corpus/class_parameter &&
     git diff --quiet -- fuzz/corpus && [ -z \"\$(git status --porcelain -- fuzz/corpus)\" ]"
fi
echo "every command ran as written" >&2
