#!/usr/bin/env bash
# Regenerates the binary files of the sample bundles from the texts in source/:
# UTF-16 string tables (with byte-order mark) and the framework's binary Info.plist.
# The results are checked in; run this only after editing source/.
set -euo pipefail
cd "$(dirname "$0")"

utf16() { iconv -f UTF-8 -t UTF-16 "$1" >"$2"; }  # iconv writes a BOM for UTF-16

app=Sample.app/Contents/Resources
for lang in en de; do
  utf16 "source/app-$lang/Localizable.strings" "$app/$lang.lproj/Localizable.strings"
done
plistutil -f bin -i source/framework-Info.plist -o Sample.framework/Resources/Info.plist
