#!/bin/sh
# Line and branch coverage of the library (src/) and of the tool (tools/)
# by the native suite, from a build of the coverage preset:
#   cmake --workflow --preset coverage && cmake/coverage.sh
# prints, for src/ and then for tools/, each file's lines and branches
# covered and the numbers of the lines not reached, then the totals of
# each. Branches that only exception handling makes (every call that may
# throw has one) and that the compiler proves unreachable are left out:
# they are not the code's own decisions.
# Needs gcovr (Debian: gcovr).
#   cmake/coverage.sh BUILD_DIR     # another build folder
#   cmake/coverage.sh BUILD_DIR --html-details out/coverage.html   # more gcovr options
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/coverage}
[ $# -gt 0 ] && shift
if ! ls "$build"/src/CMakeFiles/talvane_core.dir/*/*.gcda >/dev/null 2>&1; then
  echo "coverage.sh: no coverage data in $build: run cmake --workflow --preset coverage first" >&2
  exit 1
fi
for part in src tools; do
  common="--root . --filter $part/ --object-directory $build --exclude-directories $build/CMakeFiles
    --exclude-throw-branches --exclude-unreachable-branches"
  # shellcheck disable=SC2086
  echo "== $part/: lines" && gcovr $common --txt - "$@"
  # shellcheck disable=SC2086
  echo "== $part/: branches" && gcovr $common --branches --txt - --print-summary
done
