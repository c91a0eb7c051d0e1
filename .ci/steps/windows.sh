#!/usr/bin/env bash
# Talvane.dll: cross-build it with MinGW-w64 and run its whole suite under
# Wine, headless, in a Wine prefix of its own that is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/packages.sh

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt-get update -qq
fi
need_packages g++-mingw-w64-i686 wine wine32:i386 pkgconf

WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/talvane-ci-wine.XXXXXX")"
export WINEPREFIX
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
}
trap cleanup EXIT

cmake --workflow --preset windows --fresh

# Talvane.dll as a Windows host project gets it: the windows build is
# installed into a temporary prefix, and the host project in
# tests/consumer/host is cross-built against it with find_package and with
# pkg-config, and with Talvane's source as a subproject. Each host must
# import Talvane.dll and, run under Wine with the DLL beside it, print a
# text of the example file.
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT
prefix=$work/prefix
toolchain=$PWD/cmake/mingw-i686.cmake
run=$PWD/cmake/wine-run.sh
example=$PWD/examples/resources.txt
expected="Are you sure? (y/n)"   # [Messages] 10 in the example file
version=$(sed -n 's/^project(Talvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

fail() { echo "windows consumer: $*" >&2; exit 1; }
step() { echo "-- windows consumer: $*"; }
quiet() {
  "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log" >&2; fail "failed: $*"; }
}

step "install the windows build into a temporary prefix"
quiet cmake --install build/windows --prefix "$prefix"
for file in bin/Talvane.dll lib/libTalvane.dll.a include/talvane.h lib/cmake/Talvane/TalvaneConfig.cmake \
            lib/cmake/Talvane/TalvaneConfigVersion.cmake lib/pkgconfig/talvane.pc bin/talvane.exe; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
tool_version=$("$run" "$prefix/bin/talvane.exe" --version | tr -d '\r')
[[ $tool_version == *"$version"* ]] || fail "talvane.exe --version says '$tool_version', not $version"

run_host() {  # run_host BUILD_FOLDER DLL
  local exe=$1/consumer_host.exe out imports
  [ -f "$exe" ] || fail "no $exe"
  # (the output is kept first: grep -q would end the pipe early under pipefail)
  imports=$(i686-w64-mingw32-objdump -p "$exe" | grep "DLL Name") || true
  [[ $imports == *"DLL Name: Talvane.dll"* ]] || fail "$exe does not import Talvane.dll: $imports"
  cp "$2" "$1/"
  out=$("$run" "$exe" "$example" Messages 10 | tr -d '\r') || fail "$exe exited with an error"
  [ "$out" = "$expected" ] || fail "$exe printed '$out', not '$expected'"
  echo "   $exe: $out"
}

cp -r tests/consumer/host "$work/host"

step "find_package(Talvane 1.0)"
quiet cmake -S "$work/host" -B "$work/via-find_package" --toolchain "$toolchain" -DTALVANE_VIA=find_package \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
grep -qF "Talvane $version from $prefix/lib/cmake/Talvane" "$work/last.log" || fail "find_package did not report Talvane $version from the prefix"
quiet cmake --build "$work/via-find_package"
run_host "$work/via-find_package" "$prefix/bin/Talvane.dll"

step "pkg-config"
# The prefix is a find root too, or CMake would not look for the import
# library that talvane.pc names with -lTalvane.
quiet env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" \
  cmake -S "$work/host" -B "$work/via-pkg-config" --toolchain "$toolchain" -DTALVANE_VIA=pkg-config \
  -DCMAKE_FIND_ROOT_PATH="$prefix"
quiet cmake --build "$work/via-pkg-config"
run_host "$work/via-pkg-config" "$prefix/bin/Talvane.dll"
mkdir "$work/plain"
# shellcheck disable=SC2046  # the flags are meant to split
quiet i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$work/plain/consumer_host.exe" \
  "$work/host/main.c" $(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --cflags --libs talvane)
run_host "$work/plain" "$prefix/bin/Talvane.dll"

step "add_subdirectory(talvane)"
quiet cmake -S "$work/host" -B "$work/via-add_subdirectory" --toolchain "$toolchain" -DTALVANE_VIA=add_subdirectory \
  -DTALVANE_SOURCE_DIR="$PWD"
quiet cmake --build "$work/via-add_subdirectory"
run_host "$work/via-add_subdirectory" "$work/via-add_subdirectory/talvane/src/Talvane.dll"

echo "windows consumer: all three ways built Windows hosts that printed '$expected'"
