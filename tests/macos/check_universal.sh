#!/usr/bin/env bash
# Reads a universal macOS plug-in with the LLVM tools and checks its shape:
# both slices; _REALPluginMain its only export; CoreFoundation loaded
# normally, CoreText and Foundation weakly, with the CoreText type-identifier
# functions and NSLog weak references; every undefined symbol bound to one of
# the libraries we have stubs for; the information property list in
# __TEXT,__info_plist with the values the host reads. Exits non-zero, naming
# each failed check, when any fails.
#   tests/macos/check_universal.sh FILE
set -uo pipefail
export LC_ALL=C
file=$1
lipo=llvm-lipo-14 nm=llvm-nm-14 objdump=llvm-objdump-14
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

libraries=(
  /System/Library/Frameworks/CoreFoundation.framework/Versions/A/CoreFoundation
  /System/Library/Frameworks/CoreText.framework/Versions/A/CoreText
  /System/Library/Frameworks/Foundation.framework/Versions/C/Foundation
  /usr/lib/libc++.1.dylib
  /usr/lib/libSystem.B.dylib)
weak_libraries=" CoreText Foundation "
weak_symbols=(_CTFontGetTypeID _CTFontCollectionGetTypeID _CTFrameGetTypeID _CTFramesetterGetTypeID
              _CTGlyphInfoGetTypeID _CTLineGetTypeID _CTParagraphStyleGetTypeID _CTRunGetTypeID
              _CTTypesetterGetTypeID _CTRunDelegateGetTypeID _NSLog)

archs=$($lipo -archs "$file" 2>/dev/null | tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' ')
[ "$archs" = "arm64 x86_64 " ] || fail "slices are '$archs', not 'arm64 x86_64'"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for arch in arm64 x86_64; do
  case " $archs" in *" $arch "*) ;; *) continue ;; esac

  # What dyld can bind to: the export trie.
  exports=$($objdump --macho --exports-trie --arch="$arch" "$file" | awk '/^0x/ {print $2}' | sort | tr '\n' ' ')
  [ "$exports" = "_REALPluginMain " ] || fail "$arch: exports are '$exports', not '_REALPluginMain'"

  # Load commands: which library, loaded how.
  $objdump --macho --private-headers --arch="$arch" "$file" |
    awk '$1 == "cmd" {cmd = $2} $1 == "name" && cmd ~ /^LC_LOAD/ {print cmd, $2}' >"$tmp/loads"
  for lib in "${libraries[@]}"; do
    name=${lib##*/}
    name=${name%%.*}
    expected=LC_LOAD_DYLIB
    case $weak_libraries in *" $name "*) expected=LC_LOAD_WEAK_DYLIB ;; esac
    how=$(awk -v l="$lib" '$2 == l {print $1}' "$tmp/loads" | tr '\n' ' ')
    [ "$how" = "$expected " ] || fail "$arch: $lib is loaded by '$how', not by $expected"
  done
  while read -r cmd lib; do
    printf '%s\n' "${libraries[@]}" | grep -qxF "$lib" || fail "$arch: $cmd of $lib, which has no stub"
  done <"$tmp/loads"

  # Undefined symbols: each from a stubbed library (none looked up flat),
  # the weak ones exactly those the plug-in tests before calling.
  $nm -m -u --arch="$arch" "$file" >"$tmp/undefined"
  stubbed='CoreFoundation|CoreText|Foundation|libc\+\+|libSystem'
  outside=$(grep -vE "\(from ($stubbed)\)\$" "$tmp/undefined")
  [ -z "$outside" ] || fail "$arch: undefined symbols outside the stub libraries:"$'\n'"$outside"
  weak=$(awk '$2 == "weak" {print $4}' "$tmp/undefined" | sort | tr '\n' ' ')
  want=$(printf '%s\n' "${weak_symbols[@]}" | sort | tr '\n' ' ')
  [ "$weak" = "$want" ] || fail "$arch: weak undefined symbols are '$weak', not '$want'"
  for symbol in "${weak_symbols[@]}"; do
    from=$(awk -v s="$symbol" '{for (i = 1; i < NF; i++) if ($i == s) print $(i + 1), $(i + 2)}' "$tmp/undefined")
    case $symbol in _NSLog) lib="(from Foundation)" ;; *) lib="(from CoreText)" ;; esac
    [ "$from" = "$lib" ] || fail "$arch: $symbol comes '$from', not $lib"
  done

  # The property list: the bytes of __TEXT,__info_plist, read back by plistutil.
  $lipo -thin "$arch" "$file" -output "$tmp/slice" 2>/dev/null || cp "$file" "$tmp/slice"
  read -r offset size < <($objdump --macho --private-headers "$tmp/slice" |
    awk '$1 == "sectname" {s = $2} $1 == "segname" {g = $2}
         s == "__info_plist" && g == "__TEXT" && $1 == "size" {size = $2}
         s == "__info_plist" && g == "__TEXT" && $1 == "offset" {print $2, size; exit}')
  if [ -z "${offset:-}" ]; then
    fail "$arch: no __TEXT,__info_plist section"
    continue
  fi
  tail -c +"$((offset + 1))" "$tmp/slice" | head -c "$((size))" | tr -d '\0' >"$tmp/Info.plist"
  if ! plistutil -i "$tmp/Info.plist" -o "$tmp/read.plist" -f xml 2>/dev/null || [ ! -s "$tmp/read.plist" ]; then
    fail "$arch: plistutil cannot read __TEXT,__info_plist"
    continue
  fi
  for pair in CFBundleDevelopmentRegion=English CFBundleInfoDictionaryVersion=6.0 'CFBundleSignature=????'; do
    key=${pair%%=*} value=${pair#*=}
    got=$(awk -v k="<key>$key</key>" 'found {sub(/^[ \t]*<string>/, ""); sub(/<\/string>[ \t]*$/, ""); print; exit}
                                     $1 == k {found = 1}' "$tmp/read.plist")
    [ "$got" = "$value" ] || fail "$arch: $key is '$got' in __TEXT,__info_plist, not '$value'"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$file: $failures check(s) failed" >&2
  exit 1
fi
echo "$file: slices arm64 x86_64; exports _REALPluginMain only; CoreFoundation loaded, CoreText and" \
  "Foundation weak with ${#weak_symbols[@]} weak references; no undefined symbol outside the stubs;" \
  "__TEXT,__info_plist reads back"
