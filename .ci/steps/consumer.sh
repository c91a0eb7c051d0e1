#!/usr/bin/env bash
# Talvane as a new user gets it. A Release build is installed into a
# temporary prefix; then the host project in tests/consumer/host, copied out
# of the source tree, is built and run three ways: against the installed
# CMake package, against the installed pkg-config file, and with Talvane's
# source added as a subproject. Each run must print a text of the example
# file, from the library it was meant to load. On the way it checks that the
# one version number in project() reached every installed place, that the
# installed tool still says what docs/format.md shows for its examples, and
# that Talvane's own tree refuses an in-source build. The release packages
# (tar.gz and .deb) must hold exactly the installed files.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/packages.sh
need_packages cmake g++ pkgconf dpkg-dev
source .ci/lib/host_checks.sh consumer
prefix=$work/prefix

step "install Talvane $version into a temporary prefix"
quiet cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DTALVANE_BUILD_TESTS=OFF -DTALVANE_BUILD_EXAMPLES=OFF -DTALVANE_BUILD_BENCHMARKS=OFF
quiet cmake --build "$work/build" -j4
quiet cmake --install "$work/build" --prefix "$prefix"
libdir=$prefix/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$work/build/CMakeCache.txt")

# The packages hold what the install puts down: a tar.gz with one top
# folder, and a .deb for /usr whose shlibs entry names the SONAME's
# library and major version, as Debian's dependency tools read it.
step "the release packages (cpack): Talvane-$version-Linux.tar.gz and a .deb"
(cd "$work/build" && quiet cpack)
check_package "$work/build/Talvane-$version-Linux.tar.gz" linux "Talvane-$version-Linux"
deb=$(ls "$work/build"/talvane_"$version"_*.deb 2>/dev/null) || fail "no .deb was made"
check_package "$deb" linux usr
shlibs=$(dpkg-deb --info "$deb" shlibs) || fail "the .deb has no shlibs file"
[[ $shlibs == "libtalvane $major talvane (>= $version)" ]] || fail "the .deb's shlibs says '$shlibs'"
mkdir "$work/deb"
dpkg-deb --extract "$deb" "$work/deb"
deb_soname=$(readelf -d "$work/deb/usr/lib/libtalvane.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$deb_soname" = "libtalvane.so.$major" ] || fail "the .deb's library has SONAME '$deb_soname'"

step "installed files and the version in each"
for file in include/talvane.h share/doc/Talvane/LICENSE share/doc/Talvane/format.md; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for file in "libtalvane.so.$version" TalvaneConfig.cmake TalvaneConfigVersion.cmake talvane.pc; do
  [ -n "$(find "$libdir" -name "$file")" ] || fail "not installed under $libdir: $file"
done
[ "$(readlink "$libdir/libtalvane.so")" = "libtalvane.so.$major" ] || fail "libtalvane.so does not point to libtalvane.so.$major"
[ "$(readlink "$libdir/libtalvane.so.$major")" = "libtalvane.so.$version" ] || fail "libtalvane.so.$major does not point to libtalvane.so.$version"
soname=$(readelf -d "$libdir/libtalvane.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libtalvane.so.$major" ] || fail "SONAME is '$soname', not libtalvane.so.$major"
pc_version=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --modversion talvane)
[ "$pc_version" = "$version" ] || fail "talvane.pc says version '$pc_version', not $version"
if [ -f tools/CMakeLists.txt ]; then  # the command-line tool, where it exists
  [ -x "$prefix/bin/talvane" ] || fail "the talvane tool is not installed in $prefix/bin"
  "$prefix/bin/talvane" --version | grep -qF "$version" || fail "talvane --version does not say $version"
fi

# docs/format.md shows, after each example file, what `talvane check`
# says about it. The installed tool must still say exactly that. In the
# examples <TAB>, <BOM> and <NUL> stand for bytes that a page cannot show.
check_guide_examples() {  # check_guide_examples TOOL GUIDE
  local tool=$1 guide=$2 folder=$work/guide line number=0 fence="" start=0 checked=0 got expected
  local body=() text=()
  mkdir -p "$folder"
  while IFS= read -r line; do
    number=$((number + 1))
    if [[ $line != '```'* ]]; then
      [ -z "$fence" ] || body+=("$line")
      continue
    fi
    if [ -z "$fence" ]; then  # a block opens
      fence=${line#'```'}
      fence=${fence:-plain}
      body=()
      start=$number
      continue
    fi
    if [ "$fence" = console ] && [ "${body[0]-}" = '$ talvane check texts.txt' ]; then
      printf '%s\n' "${text[@]}" | sed 's/<TAB>/\t/g; s/<BOM>/\xef\xbb\xbf/g; s/<NUL>/\x00/g' >"$folder/texts.txt"
      got=$(cd "$folder" && "$tool" check texts.txt) || true
      expected=$(printf '%s\n' "${body[@]:1}")
      if [ "$got" != "$expected" ]; then
        diff <(echo "$expected") <(echo "$got") >&2 || true
        fail "$guide:$start: talvane check prints something else than the page shows (diff: page < > tool)"
      fi
      checked=1
    elif [ "$fence" != console ]; then
      text=("${body[@]}")
    fi
    fence=""
  done <"$guide"
  [ "$checked" = 1 ] || fail "$guide shows no output of talvane check"
}
if [ -x "$prefix/bin/talvane" ]; then
  step "the examples in docs/format.md, checked with the installed tool"
  check_guide_examples "$prefix/bin/talvane" docs/format.md
fi

# Runs a built host on the example file and checks what it printed and
# which libtalvane it loaded.
run_host() {  # run_host PROGRAM LIBRARY_FOLDER
  local out
  out=$("$1" "$example" Messages 10) || fail "$1 exited with $?"
  [ "$out" = "$expected" ] || fail "$1 printed '$out', not '$expected'"
  ldd "$1" | grep -qF "libtalvane.so.$major => $2/" || { ldd "$1" >&2; fail "$1 does not load libtalvane from $2"; }
  echo "   $1: $out"
}

# The host is copied out, so it can lean on nothing in Talvane's tree.
cp -r tests/consumer/host "$work/host"

step "find_package(Talvane 1.0)"
quiet cmake -S "$work/host" -B "$work/via-find_package" -DTALVANE_VIA=find_package -DCMAKE_PREFIX_PATH="$prefix"
grep -qF "Talvane $version from $libdir/cmake/Talvane" "$work/last.log" || fail "find_package did not report Talvane $version from the prefix"
quiet cmake --build "$work/via-find_package"
run_host "$work/via-find_package/consumer_host" "$libdir"

step "pkg-config, through CMake and on a plain compiler line"
export PKG_CONFIG_PATH=$libdir/pkgconfig
quiet cmake -S "$work/host" -B "$work/via-pkg-config" -DTALVANE_VIA=pkg-config
quiet cmake --build "$work/via-pkg-config"
run_host "$work/via-pkg-config/consumer_host" "$libdir"
# shellcheck disable=SC2046  # the flags are meant to split
quiet cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$work/plain_host" "$work/host/main.c" $(pkg-config --cflags --libs talvane)
LD_LIBRARY_PATH=$libdir run_host "$work/plain_host" "$libdir"
unset PKG_CONFIG_PATH

# Built in its own folder, as many hosts are: Talvane as a subproject must
# accept that, and build nothing but the library (the host checks this).
step "add_subdirectory(talvane), in a host that builds in its source folder"
cp -r tests/consumer/host "$work/host-in-source"
quiet cmake -S "$work/host-in-source" -B "$work/host-in-source" -DTALVANE_VIA=add_subdirectory -DTALVANE_SOURCE_DIR="$source_dir"
quiet cmake --build "$work/host-in-source"
run_host "$work/host-in-source/consumer_host" "$work/host-in-source/talvane/src"

# The README's quick start builds the tool with the release preset; a user
# without GoogleTest must get that far, and one who asks for the tests
# must be told what is missing.
step "the quick start's configure without GoogleTest"
no_gtest=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DGTEST_SOURCE_DIR="$work/no-googletest")
quiet cmake --preset release -B "$work/quick-start" "${no_gtest[@]}"
grep -qF "GoogleTest not found, so the test suite is not built" "$work/last.log" || fail "the quick start did not leave the tests out"
if cmake --preset release -B "$work/tests-asked" -DTALVANE_BUILD_TESTS=ON "${no_gtest[@]}" >"$work/last.log" 2>&1; then
  fail "TALVANE_BUILD_TESTS=ON without GoogleTest was accepted"
fi
grep -qF "GoogleTest was found neither" "$work/last.log" || { cat "$work/last.log" >&2; fail "TALVANE_BUILD_TESTS=ON failed for another reason"; }

step "Talvane's own tree refuses an in-source build"
mkdir "$work/in-source"
cp CMakeLists.txt "$work/in-source/"
if cmake -S "$work/in-source" -B "$work/in-source" >"$work/last.log" 2>&1; then
  fail "an in-source build of Talvane was accepted"
fi
grep -q "In-source builds are not supported" "$work/last.log" || { cat "$work/last.log" >&2; fail "in-source build failed for another reason"; }

echo "consumer: all three ways built and printed '$expected'"
