#!/usr/bin/env bash
# docs/reference.md is what `kqz-host interface --markdown` writes: regenerate it
# and fail on any difference, so a change to the member tables or the notes
# shows up in the checked-in reference.
#   reference_test.sh TOOL REFERENCE
set -euo pipefail
tool=$1
reference=$2
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
env -u KQZDEBUG "$tool" interface --markdown >"$fresh"
if ! diff -u "$reference" "$fresh"; then
  echo "docs/reference.md is out of date; regenerate it with:" >&2
  echo "  $tool interface --markdown > $reference" >&2
  exit 1
fi
