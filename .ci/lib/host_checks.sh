# Sourced by the CI steps that build host programs against Talvane
# (consumer.sh, windows.sh), from the repository root:
#
#   source .ci/lib/host_checks.sh NAME
#
# It gives them
#   work      a temporary folder, removed at exit (with whatever at_exit adds)
#   version   the one version, from the project() call; major, its first part
#   example   the example resource file, and expected, its text [Messages] 10
#   fail MESSAGE, step MESSAGE, quiet COMMAND... (output shown only on failure)
#   at_exit COMMAND...   run at exit, before the work folder goes
#   timed NAME COMMAND...  runs a command and prints how long it took
#   check_package ARCHIVE LIST TOP   an archive or folder against its listing,
#                        and every relative link of its documents (check_links)
#   check_links PACKAGE...  every relative link of every document in each
#                        package resolves there (cmake/check_links.py)
#   host_matrix ...      the host project built every way a host gets Talvane
host_checks_name=$1
source_dir=$PWD
# Builds and test runs use every core unless CI (.ci/run) says otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
work=$(mktemp -d)
example=$source_dir/examples/resources.txt
expected="Are you sure? (y/n)"   # [Messages] 10 in the example file

host_checks_at_exit=()
at_exit() { host_checks_at_exit+=("$*"); }
host_checks_cleanup() {
  local command
  for command in "${host_checks_at_exit[@]}"; do eval "$command" || true; done
  rm -rf "$work"
}
trap host_checks_cleanup EXIT

fail() { echo "$host_checks_name: $*" >&2; exit 1; }
step() { echo "-- $host_checks_name: $*"; }
quiet() {
  local log=$work/last.log
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "failed: $*"; }
}
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "-- $host_checks_name: $name took $((SECONDS - start)) s"
}

version=$(sed -n 's/^project(Talvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() call of CMakeLists.txt"
major=${version%%.*}

# check_links PACKAGE...: .deb files given together are each checked with
# those of them it depends on.
check_links() {
  quiet /usr/bin/python3 "$source_dir/cmake/check_links.py" "$@"
  echo "   $(tail -n 1 "$work/last.log")"
}

# check_package ARCHIVE LIST TOP: the archive (or folder) holds exactly the
# files that tests/consumer/package/LIST.txt names, under the folder TOP;
# LIBDIR, when set, is what the list's @LIBDIR@ stands for (lib otherwise),
# and PYTHON_PLATFORM what @PYTHON_PLATFORM@ does (a Python wheel's platform tag).
# The links of its documents must resolve in it; a .deb's are checked with
# the packages it depends on (check_links).
check_package() {
  [ -e "$1" ] || fail "no package $1"
  quiet cmake -DARCHIVE="$1" -DEXPECTED="$source_dir/tests/consumer/package/$2.txt" -DTOP="$3" \
    -DVERSION="$version" -DLIBDIR="${LIBDIR:-lib}" -DPYTHON_PLATFORM="${PYTHON_PLATFORM:-}" \
    -P "$source_dir/cmake/check_package.cmake"
  echo "   $1: $(tail -n 1 "$work/last.log" | sed 's/^-- [^:]*: //')"
  [[ $1 == *.deb ]] || check_links "$1"
}

# host_matrix OUT ROOT LIBRARIES RUN [CMAKE_ARGUMENT...]
#   The host project in tests/consumer/host, copied out of the tree, built
#   four ways against Talvane, each into a folder under OUT:
#     via-find_package   find_package(Talvane 1.0) in the installed tree ROOT
#     via-pkg-config     pkg_check_modules(talvane) on ROOT's talvane.pc
#     plain              one compiler line, $host_cc, with pkg-config's flags
#     in-source          Talvane's sources as a subproject (add_subdirectory),
#                        in a host that builds in its own folder; then only
#                        that subproject's Talvane_Runtime component is
#                        installed, which must give exactly the files of
#                        tests/consumer/package/$host_runtime_list.txt
#   CMAKE_ARGUMENTs go to every configure (a toolchain, find roots).
#   RUN is a function called as RUN PROGRAM LIBRARY_FOLDER WAY (the local
#   name for it is host_run, which no caller's function uses): it runs the
#   host and checks what it printed and which library it loaded, from
#   LIBRARIES (the folder of ROOT's shared library) or from the subproject.
#   The caller sets host_cc (a compiler command, as an array), host_exe (the
#   programs' suffix: "" or .exe) and host_runtime_list.
host_matrix() {
  local out=$1 root=$2 libraries=$3 host_run=$4 pc cmake_dir
  shift 4
  local arguments=("$@")
  pc=$(find "$root" -name talvane.pc -path '*/pkgconfig/*' | head -n 1)
  [ -n "$pc" ] || fail "no talvane.pc under $root"
  pc=$(dirname "$pc")
  cmake_dir=$(dirname "$pc")/cmake/Talvane
  [ -d "$work/host" ] || cp -r "$source_dir/tests/consumer/host" "$work/host"

  step "find_package(Talvane 1.0) in $root"
  quiet cmake -S "$work/host" -B "$out/via-find_package" -DTALVANE_VIA=find_package -DCMAKE_PREFIX_PATH="$root" \
    "${arguments[@]}"
  grep -qF "Talvane $version from $cmake_dir" "$work/last.log" \
    || fail "find_package did not report Talvane $version from $cmake_dir"
  quiet cmake --build "$out/via-find_package"
  "$host_run" "$out/via-find_package/consumer_host$host_exe" "$libraries" find_package

  step "pkg-config on $pc/talvane.pc, through CMake and on a plain compiler line"
  quiet env PKG_CONFIG_LIBDIR="$pc" cmake -S "$work/host" -B "$out/via-pkg-config" -DTALVANE_VIA=pkg-config \
    "${arguments[@]}"
  quiet cmake --build "$out/via-pkg-config"
  "$host_run" "$out/via-pkg-config/consumer_host$host_exe" "$libraries" pkg-config
  mkdir -p "$out/plain"
  # shellcheck disable=SC2046  # the flags are meant to split
  quiet "${host_cc[@]}" -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$out/plain/consumer_host$host_exe" \
    "$work/host/main.c" $(PKG_CONFIG_LIBDIR="$pc" pkg-config --cflags --libs talvane)
  "$host_run" "$out/plain/consumer_host$host_exe" "$libraries" plain

  # Talvane as a subproject must accept a host that builds in its source
  # folder, and build nothing but the library (the host checks this).
  step "add_subdirectory(talvane), in a host that builds in its source folder; its runtime component alone"
  cp -r "$source_dir/tests/consumer/host" "$out/in-source"
  quiet cmake -S "$out/in-source" -B "$out/in-source" -DTALVANE_VIA=add_subdirectory \
    -DTALVANE_SOURCE_DIR="$source_dir" "${arguments[@]}"
  quiet cmake --build "$out/in-source"
  "$host_run" "$out/in-source/consumer_host$host_exe" "$out/in-source/talvane/src" add_subdirectory
  quiet cmake --install "$out/in-source" --component Talvane_Runtime --prefix "$out/runtime"
  check_package "$out/runtime" "$host_runtime_list" .
}
