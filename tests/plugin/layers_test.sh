#!/usr/bin/env bash
# Every quoted "folder/file" include of the plug-in's sources points at its own
# layer or one the layer table (cmake/layers.txt) lets it use, and a private
# header is included only from the layers the table names for it. With a table
# given, the same for the folders of another root (the stand-in's rooms:
# cf/src with cf/rooms.txt).
#
#   tests/plugin/layers_test.sh [SOURCE_ROOT [TABLE]]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
table=${2:-$root/cmake/layers.txt}

declare -A uses private
layers=()
while read -r kind name rest; do
  case $kind in
    layer) layers+=("${name%:}") && uses[${name%:}]="${name%:} $rest" ;;
    private) private[${name%:}]=$rest ;;
  esac
done < <(grep -E '^(layer|private) ' "$table")
[ ${#layers[@]} -gt 0 ] || { echo "no layer in $table" >&2; exit 1; }

contains() {  # word list...
  local word=$1
  shift
  for w in "$@"; do [ "$w" = "$word" ] && return 0; done
  return 1
}

faults=0
files=0
for layer in "${layers[@]}"; do
  for file in "$root/$layer"/*.h "$root/$layer"/*.cpp; do
    [ -e "$file" ] || continue
    files=$((files + 1))
    while IFS=: read -r line target; do
      target=${target#*\"}
      target=${target%%\"*}
      where=${file#"$root/"}:$line
      folder=${target%%/*}
      # shellcheck disable=SC2086
      if [ "$folder" = "$target" ] || ! contains "$folder" ${uses[$layer]}; then
        echo "$where: $layer/ includes \"$target\" (it may use: ${uses[$layer]})" >&2
        faults=$((faults + 1))
      elif [ -n "${private[$target]+set}" ] && ! contains "$layer" ${private[$target]}; then
        echo "$where: $layer/ includes \"$target\", which is private to: ${private[$target]}" >&2
        faults=$((faults + 1))
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  done
done
[ "$files" -gt 0 ] || { echo "no source file found under $root" >&2; exit 1; }
if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) point the wrong way" >&2
  exit 1
fi
echo "checked the includes of $files files in ${#layers[@]} layers"
