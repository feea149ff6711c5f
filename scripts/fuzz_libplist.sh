#!/usr/bin/env bash
# Fetches Debian's source package of the installed libplist and unpacks it
# under the given folder, for the fuzz build to compile instrumented. Uses a
# private apt list of source indexes, derived from the archives the system's
# apt setup names (which is left as it is). Prints the source tree's path; fails when the source cannot be had.
#
#   scripts/fuzz_libplist.sh build-fuzz   # -> build-fuzz/libplist-src/libplist-2.2.0
set -euo pipefail
out=$(realpath -m "${1:?usage: fuzz_libplist.sh <folder>}")/libplist-src
version=$(dpkg-query -W -f='${source:Version}' libplist-dev 2>/dev/null) || {
  echo "libplist-dev is not installed" >&2
  exit 1
}
upstream=${version%-*}
upstream=${upstream#*:}
tree="$out/libplist-$upstream"
if [ -f "$tree/src/xplist.c" ]; then
  echo "$tree"
  exit 0
fi

apt="$out/apt"
mkdir -p "$apt/lists/partial" "$out/download"
# Source indexes of the same archives, suites and components as the binary
# packages the system installs from: taken from the machine's own apt setup
# (whatever mirror or proxy it names), not from an address written here.
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
  sort -u | awk 'NF == 3 { print "deb-src " $1 " " $2 " " $3 }' >"$apt/sources.list"
[ -s "$apt/sources.list" ] || { echo "apt names no archive to take source packages from" >&2; exit 1; }
opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$apt/lists" -o Debug::NoLocking=1 -qq)
apt-get "${opts[@]}" update >&2
(cd "$out/download" && apt-get "${opts[@]}" source --download-only "libplist=$version" >&2)
archive=$(ls "$out"/download/libplist_"$upstream".orig.tar.* | head -n 1)
mkdir -p "$tree"
tar -xf "$archive" -C "$tree" --strip-components=1
# Debian's patches, when the package has any (2.2.0-6 has none).
if [ -f "$out/download/libplist_$version.debian.tar.xz" ]; then
  tar -xf "$out/download/libplist_$version.debian.tar.xz" -C "$tree"
  if [ -f "$tree/debian/patches/series" ]; then
    while read -r patch; do
      [ -n "$patch" ] && [ "${patch#\#}" = "$patch" ] && patch -d "$tree" -p1 -s <"$tree/debian/patches/$patch" >&2
    done <"$tree/debian/patches/series"
  fi
fi
[ -f "$tree/src/xplist.c" ] || { echo "the archive holds no libplist source" >&2; exit 1; }
echo "$tree"
