#!/usr/bin/env bash
# The shipped plug-in exports its entry point and nothing else, and needs no
# CoreText library (its references to CoreText are weak).
set -euo pipefail
lib=$1
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [ "$exported" != "REALPluginMain" ]; then
  echo "exported symbols of $lib:" >&2
  echo "$exported" >&2
  exit 1
fi
if readelf -d "$lib" | grep -q 'NEEDED.*ctstandin'; then
  echo "$lib lists the CoreText stand-in as a needed library" >&2
  exit 1
fi
weak=$(nm -D --undefined-only "$lib" | awk '$1 == "w" && $2 ~ /^CT/ {print $2}' | wc -l)
if [ "$weak" -ne 10 ]; then
  echo "$lib references $weak CoreText functions weakly, not 10" >&2
  exit 1
fi
echo "exports: REALPluginMain only; CoreText weak"
