#!/usr/bin/env bash
# Checks that C and C++ files are as clang-format (.clang-format) leaves them,
# and names each one that is not. Changes nothing.
#
#   scripts/format-check.sh                  every tracked C/C++ file
#   scripts/format-check.sh --changed [BASE] those changed since the merge base
#                                            with BASE (default main)
#   CLANG_FORMAT=clang-format-14 scripts/format-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || scripts/deps.sh format
patterns=('*.c' '*.cc' '*.cpp' '*.h' '*.hpp')

files=()
if [ "${1:-}" = "--changed" ]; then
  base=$(git merge-base HEAD "${2:-main}")
  while IFS= read -r -d '' file; do files+=("$file"); done \
    < <(git diff -z --name-only --diff-filter=ACMR "$base" -- "${patterns[@]}")
else
  while IFS= read -r -d '' file; do files+=("$file"); done < <(git ls-files -z -- "${patterns[@]}")
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "no C/C++ file to check"
  exit 0
fi

off=()
for file in "${files[@]}"; do
  "$clang_format" --dry-run -Werror "$file" >/dev/null 2>&1 || off+=("$file")
done
if [ ${#off[@]} -gt 0 ]; then
  printf 'not clang-formatted: %s\n' "${off[@]}" >&2
  echo "run: $clang_format -i ${off[*]}" >&2
  exit 1
fi
echo "${#files[@]} files clang-formatted"
