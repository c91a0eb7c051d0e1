#!/usr/bin/env bash
# Talvane as a new user gets it.
#   1. The plain build, `cmake -S . -B B && cmake --build B` with no options:
#      an optimised library and the tool, and nothing else.
#   2. That build installed into a temporary prefix, and as Linux.tar.gz:
#      each holds exactly tests/consumer/package/linux.txt; the one version
#      number in project() reached every installed place; the man page names
#      the format guide where it was installed; the installed tool still
#      says what docs/format.md shows for its examples.
#   3. The Debian packages of a build for /usr: libtalvane1, libtalvane-dev
#      and talvane-tools, each holding exactly its listing, each clean under
#      lintian (no error; no warning but those cmake/TalvanePackage.cmake
#      explains), the library depending on the C library alone; their
#      talvane.pc passing no -I or -L for the system's folders.
#   Every package and installed tree, and the source tree: each relative
#   link of each document resolves in it (check_package, check_links; cpack
#   checks its own packages too).
#   4. The host project in tests/consumer/host, copied out of the source
#      tree, built against the installed prefix (CMake package, pkg-config,
#      a plain compiler line) and with Talvane's source as a subproject,
#      whose runtime component alone is installed then (host_matrix); and
#      the README's pkg-config line with a run path, run with no
#      LD_LIBRARY_PATH.
#   5. The quick start without GoogleTest, and Talvane's own tree refusing
#      an in-source build.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/packages.sh
need_packages cmake g++ pkgconf dpkg-dev lintian groff-base python3
source .ci/lib/host_checks.sh consumer
prefix=$work/prefix
build=$work/build

step "every relative link of the source tree's documents"
mapfile -t pages < <(git ls-files '*.md')
check_links "${pages[@]}"

step "the plain build: cmake -S . -B B && cmake --build B"
quiet cmake -S . -B "$build"
quiet cmake --build "$build"
grep -qx "CMAKE_BUILD_TYPE:STRING=Release" "$build/CMakeCache.txt" || fail "a build with no build type is not Release"
grep -qE "^CXX_FLAGS = .*-O3" "$build/src/CMakeFiles/talvane.dir/flags.make" || fail "the library is not built optimised"
check_package "$build/bin" default-build .
[ ! -e "$build/_googletest" ] || fail "the plain build built GoogleTest"
[ -f "$build/tools/talvane.1.gz" ] || fail "the plain build wrote no man page"

step "install Talvane $version into a temporary prefix, and the Linux.tar.gz"
quiet cmake --install "$build" --prefix "$prefix"
libdir=$prefix/lib
check_package "$prefix" linux .
(cd "$build" && quiet cpack -G TGZ)
check_package "$build/Talvane-$version-Linux.tar.gz" linux "Talvane-$version-Linux"

step "installed files and the version in each"
[ "$(readlink "$libdir/libtalvane.so")" = "libtalvane.so.$major" ] || fail "libtalvane.so does not point to libtalvane.so.$major"
[ "$(readlink "$libdir/libtalvane.so.$major")" = "libtalvane.so.$version" ] || fail "libtalvane.so.$major does not point to libtalvane.so.$version"
soname=$(readelf -d "$libdir/libtalvane.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libtalvane.so.$major" ] || fail "SONAME is '$soname', not libtalvane.so.$major"
pc_version=$(PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --modversion talvane)
[ "$pc_version" = "$version" ] || fail "talvane.pc says version '$pc_version', not $version"
"$prefix/bin/talvane" --version | grep -qF "$version" || fail "talvane --version does not say $version"
zcat "$prefix/share/man/man1/talvane.1.gz" | grep -qF "Talvane $version" || fail "talvane.1 does not say $version"
# The build was configured for /usr/local; the page names the guide where
# this install put it, and the .tar.gz's page its place in the package.
zcat "$prefix/share/man/man1/talvane.1.gz" | grep -qF ".IR ${prefix//-/\\-}/share/doc/talvane/format.md ," \
  || fail "the installed talvane.1 does not name $prefix/share/doc/talvane/format.md"
mkdir "$work/tgz"
tar -xzf "$build/Talvane-$version-Linux.tar.gz" -C "$work/tgz"
zcat "$work/tgz/Talvane-$version-Linux/share/man/man1/talvane.1.gz" \
  | grep -qzF $'.IR share/doc/talvane/format.md\nin the folder where Talvane was unpacked' \
  || fail "the .tar.gz's talvane.1 does not name share/doc/talvane/format.md in its own folder"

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
step "the examples in docs/format.md, checked with the installed tool"
check_guide_examples "$prefix/bin/talvane" docs/format.md

# The Debian packages: a build for /usr (which makes the library folder
# the multiarch one, lib/x86_64-linux-gnu), nothing else asked for.
step "the Debian packages of a build for /usr"
deb_build=$work/deb-build
quiet cmake -S . -B "$deb_build" -DCMAKE_INSTALL_PREFIX=/usr
quiet cmake --build "$deb_build"
(cd "$deb_build" && quiet cpack)
multiarch=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$deb_build/CMakeCache.txt")
[[ $multiarch == lib/*-linux-gnu ]] || fail "a build for /usr installs its library in '$multiarch', not lib/<multiarch>"
# Each warning that may be left is explained in cmake/TalvanePackage.cmake.
allowed_warnings=(initial-upload-closes-no-bugs)
for package in "libtalvane$major" libtalvane-dev talvane-tools; do
  deb=$(ls "$deb_build/${package}_$version"-*.deb 2>/dev/null) || fail "no .deb for $package"
  LIBDIR=$multiarch check_package "$deb" "$package" usr
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
  grep -E "^E: " "$work/lintian.txt" >&2 && fail "lintian finds errors in $deb"
  while read -r _ _ tag _; do
    [[ " ${allowed_warnings[*]} " == *" $tag "* ]] || { cat "$work/lintian.txt" >&2; fail "lintian warns of $tag in $deb"; }
  done < <(grep -E "^W: " "$work/lintian.txt" || true)
  echo "   lintian $package: $(grep -cE "^E: " "$work/lintian.txt") errors, warnings: $(grep -E "^W: " "$work/lintian.txt" | awk '{print $3}' | sort -u | tr '\n' ' ')"
  for script in preinst postinst prerm postrm; do
    ! dpkg-deb --info "$deb" "$script" >/dev/null 2>&1 || fail "$deb has a $script script"
  done
done
runtime_deb=$(ls "$deb_build/libtalvane${major}_$version"-*.deb)
shlibs=$(dpkg-deb --info "$runtime_deb" shlibs) || fail "libtalvane$major has no shlibs file"
[[ $shlibs == "libtalvane $major libtalvane$major (>= $version-"* ]] || fail "libtalvane$major's shlibs says '$shlibs'"
[ "$(dpkg-deb --info "$runtime_deb" triggers)" = "activate-noawait ldconfig" ] || fail "libtalvane$major has no ldconfig trigger"
depends=$(dpkg-deb -f "$runtime_deb" Depends)
[[ $depends == "libc6 (>= "*")" ]] || fail "libtalvane$major depends on '$depends', not on the C library alone"
check_links "$deb_build"/*.deb
mkdir "$work/deb"
for deb in "$deb_build"/*.deb; do dpkg-deb --extract "$deb" "$work/deb"; done
# Under /usr, talvane.pc names /usr, as the system's own do: pkg-config
# then adds no -I or -L for the system's folders.
pc_flags=$(PKG_CONFIG_LIBDIR=$work/deb/usr/$multiarch/pkgconfig pkg-config --cflags --libs talvane | xargs)
[ "$pc_flags" = "-ltalvane" ] || fail "the .deb's talvane.pc gives '$pc_flags', not -ltalvane alone"
deb_library=$work/deb/usr/$multiarch/libtalvane.so.$version
deb_soname=$(readelf -d "$deb_library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$deb_soname" = "libtalvane.so.$major" ] || fail "the .deb's library has SONAME '$deb_soname'"
needed=$(readelf -d "$deb_library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
[[ $needed != *libstdc++* && $needed != *libgcc_s* ]] || fail "the .deb's library needs $needed"
echo "   libtalvane.so.$version needs: $needed($(stat -c %s "$deb_library") bytes)"
zcat "$work/deb/usr/share/man/man1/talvane.1.gz" | grep -qF "/usr/share/doc/talvane\-tools/format.md" \
  || fail "the packaged man page does not name /usr/share/doc/talvane-tools/format.md"
warnings=$(zcat "$work/deb/usr/share/man/man1/talvane.1.gz" | groff -man -Tutf8 -ww -z 2>&1) || true
[ -z "$warnings" ] || fail "the packaged talvane.1 does not render cleanly: $warnings"

# Runs a built host on the example file and checks what it printed and
# which libtalvane it loaded. A plain compiler line has no run path: the
# loader is told where to look.
run_host() {  # run_host PROGRAM LIBRARY_FOLDER WAY
  local out
  if [ "$3" = plain ]; then
    out=$(LD_LIBRARY_PATH=$2 "$1" "$example" Messages 10) || fail "$1 exited with $?"
    LD_LIBRARY_PATH=$2 ldd "$1" >"$work/ldd.txt"
  else
    out=$("$1" "$example" Messages 10) || fail "$1 exited with $?"
    ldd "$1" >"$work/ldd.txt"
  fi
  [ "$out" = "$expected" ] || fail "$1 printed '$out', not '$expected'"
  grep -qF "libtalvane.so.$major => $2/" "$work/ldd.txt" || { cat "$work/ldd.txt" >&2; fail "$1 does not load libtalvane from $2"; }
  echo "   $1: $out"
}
host_cc=(cc)
host_exe=
host_runtime_list=runtime-linux
host_matrix "$work/hosts" "$prefix" "$libdir" run_host

# The README's line for a prefix outside the loader's folders: pkg-config's
# flags and a run path, so that the program starts with no LD_LIBRARY_PATH.
step "the README's pkg-config line with a run path"
# shellcheck disable=SC2046  # the flags are meant to split
quiet cc -o "$work/rpath-host" "$source_dir/tests/consumer/host/main.c" \
  $(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs talvane) -Wl,-rpath,"$libdir"
run_host "$work/rpath-host" "$libdir" rpath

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

echo "consumer: the plain build, its install and packages, the Debian packages and the hosts all passed; the hosts printed '$expected'"
