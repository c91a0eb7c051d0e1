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
host_checks_name=$1
source_dir=$PWD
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

# check_package ARCHIVE LIST TOP: the archive holds exactly the files that
# tests/consumer/package/LIST.txt names, under the folder TOP.
check_package() {
  [ -f "$1" ] || fail "no package $1"
  quiet cmake -DARCHIVE="$1" -DEXPECTED="$source_dir/tests/consumer/package/$2.txt" -DTOP="$3" \
    -DVERSION="$version" -P "$source_dir/cmake/check_package.cmake"
  echo "   $1: $(tail -n 1 "$work/last.log" | sed 's/^-- [^:]*: //')"
}
