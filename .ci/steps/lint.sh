#!/usr/bin/env bash
# CI step: the code's layout and the lint of the library and the tool.
#   1. clang-format: every C and C++ file of the tree is laid out as
#      .clang-format (and include/.clang-format) say; any drift fails, with
#      the places shown (`clang-format -i FILE` puts a file right);
#   2. clang-tidy: the checks of .clang-tidy over the sources of the library
#      and the tool (src/ and tools/, the POSIX side; headers through the
#      sources that include them), from the compile commands of a configure
#      of its own; any finding fails;
#   3. the tool's rules that a compiler cannot see: every hash set or map
#      in tools/ is keyed (KeySet, KeyMap of tools/resource/key_code.h),
#      as ids chosen to share a bucket of the standard hash would make a
#      command quadratic; and no folder of tools/ has the name of one of
#      src/, whose headers it would stand in for.
# Runs from the repository root.
#   LINT_JOBS=4 bash .ci/steps/lint.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/packages.sh
need_packages cmake g++ clang clang-format clang-tidy

jobs=${LINT_JOBS:-6}
failed=0

echo "== lint: clang-format"
mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" clang-format --dry-run --Werror; then
  echo "lint: the files above are not laid out as .clang-format says (clang-format -i FILE)"
  failed=1
fi

echo "== lint: clang-tidy on src/ and tools/"
build=build/lint
mkdir -p build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DTALVANE_BUILD_TESTS=OFF -DTALVANE_BUILD_TOOLS=ON -DTALVANE_BUILD_BENCHMARKS=OFF -DTALVANE_BUILD_EXAMPLES=OFF \
  > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
mapfile -t sources < <(git ls-files -- 'src/*.cpp' ':!src/platform/windows/*' 'tools/*.cpp' ':!tools/system/windows/*')
# Each file's findings, without clang-tidy's count of the warnings it kept quiet.
tidy_one='out=$(clang-tidy -p "$0" --quiet "$1" 2>&1); status=$?
printf "%s\n" "$out" | grep -v "^[0-9]* warnings\? generated\.$" || true
exit $status'
if ! printf '%s\0' "${sources[@]}" | xargs -0 -n 1 -P "$jobs" bash -c "$tidy_one" "$build"; then
  echo "lint: clang-tidy has findings (.clang-tidy says which checks run, and why some do not)"
  failed=1
fi

echo "== lint: the tool's keyed containers and rooms"
if git grep -nE 'std::unordered_(multi)?(map|set)\b' -- 'tools/' ':!tools/resource/key_code.h' | grep -v 'KeyCodeHash'; then
  echo "lint: a hash container in tools/ without the keyed hash; use KeySet or KeyMap (tools/resource/key_code.h)"
  failed=1
fi
for room in tools/*/; do
  if [ -d "src/$(basename "$room")" ]; then
    echo "lint: $room has the name of src/$(basename "$room")/; its headers would stand in for the library's"
    failed=1
  fi
done

[ "$failed" -eq 0 ] && echo "lint: clean"
exit "$failed"
