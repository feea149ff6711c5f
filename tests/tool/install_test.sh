#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the installed tool runs
# from there alone, and that the plug-in keeps its embedded information list.
# Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
tool=$prefix/bin/kqz-host
[ -x "$tool" ] || fail "no tool at $tool"
readelf -d "$tool" | grep -E '(RPATH|RUNPATH).*\$ORIGIN/\.\./lib' >/dev/null || fail "tool lacks RPATH \$ORIGIN/../lib"
unset LD_LIBRARY_PATH

# The installed tool must use the installed plug-in and sample, not the build tree's.
out=$(cd / && "$tool" interface --json --host-version 2015.0)
grep -q "\"plugin\": \"$prefix/" <<<"$out" || fail "interface did not load the installed plug-in: $out"
grep -q '"pluginVersion": 13' <<<"$out" || fail "interface: no plugin version 13"
out=$(cd / && "$tool" inspect --json)
grep -q "\"path\": \"$prefix/share/kqz-host/examples/Sample.app\"" <<<"$out" ||
  fail "inspect did not use the installed sample: $out"
grep -q '"Identifier": "com.example.sample"' <<<"$out" || fail "inspect: wrong identifier"
[ -x "$prefix/share/kqz-host/examples/Sample.app/Contents/MacOS/Sample" ] || fail "sample executable lost its mode"
# The reference needs nothing but the tool: its notes are built in.
out=$(cd / && "$tool" interface --markdown)
grep -q '^### `CreateBundleKQZ`$' <<<"$out" || fail "interface --markdown wrote no reference"

# The embedded information property list, read back with standard tools.
lib=$(find "$prefix" -name 'libCFBundleKQZ.so' | head -n 1)
[ -n "$lib" ] || fail "no plug-in library installed"
readelf -S "$lib" | grep '\.kqz_info_plist' >/dev/null || fail "section .kqz_info_plist missing"
objcopy -O binary --only-section=.kqz_info_plist "$lib" "$prefix/info.plist"
plistutil -f xml -i "$prefix/info.plist" -o "$prefix/info.xml" || fail "plistutil cannot read the section"
expect() {  # KEY STRING: the key's value in the embedded list
  tr -d '\000' <"$prefix/info.xml" | grep -A1 -F "<key>$1</key>" | grep -F "<string>$2</string>" >/dev/null ||
    fail "embedded plist: $1 is not $2"
}
expect CFBundleDevelopmentRegion English
expect CFBundleInfoDictionaryVersion 6.0
expect CFBundleSignature '????'
echo "install test passed"
