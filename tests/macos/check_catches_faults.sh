# Sourced by scripts/macos-cross.sh after the good build passed the check:
# relinks the same objects with one fault each and makes sure the check
# rejects every variant with the failure that names the fault, and that the
# link itself refuses a symbol no stub declares. Last, the compile itself
# refuses C++ library facilities that the deployment target's libc++ lacks.
faults=$out/faults
rm -rf "$faults" && mkdir -p "$faults"

extra_object() {  # name arch code
  printf '%s\n' "$3" >"$faults/$1.cpp"
  "$zig" c++ -target "$(zig_arch "$2")-macos.$deployment" -std=c++17 -O2 -fno-sanitize=all -fPIC \
    -c "$faults/$1.cpp" -o "$faults/$1.$2.o"
}

# The shared link options with one line swapped: without_flag "old" "new..."
swap_flag() {
  local old=$1 i
  shift
  swapped=()
  for ((i = 0; i < ${#link_flags[@]}; i++)); do
    if [ "${link_flags[i]} ${link_flags[i + 1]:-}" = "$old" ]; then
      swapped+=("$@")
      i=$((i + 1))
    else
      swapped+=("${link_flags[i]}")
    fi
  done
}

# variant name, expected failure text, then per-arch link arguments via
# the function variant_<name>_args arch
expect_rejected() {
  local name=$1 expected=$2 slices=() arch
  for arch in arm64 x86_64; do
    "variant_$name" "$arch" "$faults/$name.$arch.dylib"
    slices+=("$faults/$name.$arch.dylib")
  done
  [ "$name" = one_slice ] && slices=("${slices[0]}")
  llvm-lipo-14 -create "${slices[@]}" -output "$faults/$name.dylib"
  if tests/macos/check_universal.sh "$faults/$name.dylib" >"$faults/$name.log" 2>&1; then
    echo "the check accepts the faulty variant '$name'" >&2
    exit 1
  fi
  if ! grep -qF -- "$expected" "$faults/$name.log"; then
    echo "the check rejects '$name' but not with '$expected':" >&2
    cat "$faults/$name.log" >&2
    exit 1
  fi
  echo "rejected as expected: $name ($expected)"
}

objects() { ls "$out/obj/$1"/*.o; }

# Dropping a -weak_framework alone changes nothing while every reference to
# the library is declared weak (the linker then loads it weakly anyway); the
# fault is a strong reference linked without the flag.
strong_reference() {  # arch library symbol
  extra_object "strong_$2" "$1" "extern \"C\" void $3();
extern \"C\" __attribute__((visibility(\"hidden\"))) void KqzStrong$2() { $3(); }"
  swap_flag "-weak_framework $2" -framework "$2"
  strong=(-u "_KqzStrong$2" "$faults/strong_$2.$1.o")
}
variant_coretext_strong() {
  strong_reference "$1" CoreText CTFontGetTypeID
  link_slice "$1" "$2" "${swapped[@]}" "${strong[@]}" $(objects "$1")
}
variant_foundation_strong() {
  strong_reference "$1" Foundation NSLog
  link_slice "$1" "$2" "${swapped[@]}" "${strong[@]}" $(objects "$1")
}
variant_second_export() {
  extra_object second_export "$1" 'extern "C" __attribute__((visibility("default"))) void KqzSecondExport() {}'
  link_slice "$1" "$2" "${link_flags[@]}" -exported_symbol _KqzSecondExport $(objects "$1") \
    "$faults/second_export.$1.o"
}
variant_one_slice() { link_slice "$1" "$2" "${link_flags[@]}" $(objects "$1"); }
variant_no_plist() {
  link_slice "$1" "$2" "${link_flags[@]}" $(objects "$1" | grep -v frame_info_plist)
}
variant_wrong_signature() {
  sed 's/?\\?\\?\\?/KQZ!/' frame/info_plist.cpp >"$faults/info_plist.cpp"
  "$zig" c++ -target "$(zig_arch "$1")-macos.$deployment" "${cxxflags[@]}" -c "$faults/info_plist.cpp" \
    -o "$faults/info_plist.$1.o"
  link_slice "$1" "$2" "${link_flags[@]}" $(objects "$1" | grep -v frame_info_plist) "$faults/info_plist.$1.o"
}
variant_outside_stubs() {
  extra_object outside "$1" 'extern "C" void KqzInNoStub();
extern "C" __attribute__((visibility("hidden"))) void KqzCallsOutside() { KqzInNoStub(); }'
  # The real link refuses it...
  if link_slice "$1" "$2" "${link_flags[@]}" -u _KqzCallsOutside $(objects "$1") \
    "$faults/outside.$1.o" 2>"$faults/outside.link.log"; then
    echo "the link accepts a symbol that no stub declares" >&2
    exit 1
  fi
  # ...so build it the way a careless link would, and the check must see it.
  swap_flag "-undefined error" -undefined dynamic_lookup
  link_slice "$1" "$2" "${swapped[@]}" -u _KqzCallsOutside $(objects "$1") "$faults/outside.$1.o"
}

expect_rejected coretext_strong "CoreText is loaded by 'LC_LOAD_DYLIB ', not by LC_LOAD_WEAK_DYLIB"
expect_rejected foundation_strong "Foundation is loaded by 'LC_LOAD_DYLIB ', not by LC_LOAD_WEAK_DYLIB"
expect_rejected foundation_strong "weak undefined symbols are"
expect_rejected coretext_strong "weak undefined symbols are"
expect_rejected second_export "exports are '_KqzSecondExport _REALPluginMain '"
expect_rejected one_slice "slices are 'arm64 ', not 'arm64 x86_64'"
expect_rejected no_plist "no __TEXT,__info_plist section"
expect_rejected wrong_signature "CFBundleSignature is 'KQZ!'"
expect_rejected outside_stubs "undefined symbols outside the stub libraries"
echo "the check rejects every faulty variant"

# A use of a C++ library facility, compiled with the plug-in's own flags:
# compiles_at name target [flags...] (after the plug-in's), its log in $faults.
compiles_at() {
  local name=$1 target=$2
  shift 2
  "$zig" c++ -target "$target" "${cxxflags[@]}" "$@" -c "$faults/$name.cpp" -o "$faults/$name.o" \
    >"$faults/$name.log" 2>&1
}

# expect_unavailable name target code [flags...]: refused by the availability
# markup for that target, and compiled once the markup is off (so it is the
# markup that refuses, not a mistake in the code).
expect_unavailable() {
  local name=$1 target=$2 arch
  printf '%s\n' "$3" >"$faults/$name.cpp"
  shift 3
  for arch in arm64 x86_64; do
    if compiles_at "$name" "$(zig_arch "$arch")-macos.$target" "$@"; then
      echo "the build accepts '$name', which macOS $target lacks" >&2
      exit 1
    fi
    if ! grep -qE "is unavailable|is only available on macOS" "$faults/$name.log"; then
      echo "the build refuses '$name', but not for its availability:" >&2
      cat "$faults/$name.log" >&2
      exit 1
    fi
    if ! compiles_at "$name" "$(zig_arch "$arch")-macos.$target" "$@" \
      -D_LIBCPP_HAS_NO_VENDOR_AVAILABILITY_ANNOTATIONS; then
      echo "'$name' does not compile even without the availability markup:" >&2
      cat "$faults/$name.log" >&2
      exit 1
    fi
  done
  echo "refused as expected: $name (not on macOS $target)"
}

# Floating-point to_chars and std::format came to macOS in 13.3 (this
# libc++ still names format experimental).
expect_unavailable to_chars_double "$deployment" '#include <charconv>
int KqzToChars(char *out, double d) { return static_cast<int>(std::to_chars(out, out + 32, d).ptr - out); }'
expect_unavailable format "$deployment" '#include <format>
#include <string>
std::string KqzFormat(int n) { return std::format("{}", n); }' -std=c++20 -fexperimental-library
echo "the compile refuses what macOS $deployment lacks"
