#!/usr/bin/env bash
# CI step: the hardening runs, each of which must come out clean.
#   1. the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer;
#   2. the whole suite under ThreadSanitizer (the concurrency test with it);
#   3. libFuzzer: each target for a bounded time from its corpus (the
#      library's two for FUZZ_SECONDS, the tool's six for
#      TOOL_FUZZ_SECONDS), then every input it kept replayed once more;
#   4. valgrind memcheck on the unit suite (and the hardening and replay
#      programs), with no error and no leak.
# Runs from the repository root; budget: 25 minutes in all.
#   FUZZ_SECONDS=600 bash .ci/steps/hardening.sh     # fuzz longer
set -euo pipefail
cd "$(dirname "$0")/../.."

FUZZ_SECONDS=${FUZZ_SECONDS:-120}
TOOL_FUZZ_SECONDS=${TOOL_FUZZ_SECONDS:-30}

source .ci/packages.sh
need_packages cmake g++ clang libclang-rt-14-dev googletest libgtest-dev valgrind libexpat1-dev

phase() { echo "== hardening: $1 (at ${SECONDS}s)"; }

phase "AddressSanitizer + UndefinedBehaviorSanitizer, whole suite"
cmake --workflow --preset asan --fresh

phase "ThreadSanitizer, whole suite"
cmake --workflow --preset tsan --fresh

phase "libFuzzer: build, short runs and corpus replay"
cmake --workflow --preset fuzz --fresh

phase "libFuzzer: ${FUZZ_SECONDS}s per library target, ${TOOL_FUZZ_SECONDS}s per tool target"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The fuzzers run outside CTest: they get the sanitizer options that the
# asan and fuzz test presets set, from the one place that holds them.
eval "$(cmake -DPRESET=sanitizer-options -P .ci/lib/preset_environment.cmake)"
targets=(load differential po xliff import roundtrip report xml_reader)
# Each target's dictionary and time.
declare -A dict=([po]=po.dict [xliff]=xliff.dict [import]=po.dict [xml_reader]=xml_reader.dict)
declare -A seconds=([load]=$FUZZ_SECONDS [differential]=$FUZZ_SECONDS)
fuzz_one() {
  local target=$1 status=0
  # The fuzzer grows a copy of the corpus; the repository's stays as it is.
  mkdir -p "$work/$target" "$work/findings-$target"
  cp fuzz/corpus/"$target"/* "$work/$target"/
  build/fuzz/bin/talvane_fuzz_"$target" -dict=fuzz/"${dict[$target]:-talvane.dict}" \
    -max_total_time="${seconds[$target]:-$TOOL_FUZZ_SECONDS}" -timeout=20 \
    -print_final_stats=1 -artifact_prefix="$work/findings-$target/" "$work/$target" \
    > "$work/log-$target.txt" 2>&1 || status=$?
  echo "$status" > "$work/status-$target"
}
if [ "$(nproc)" -ge 4 ]; then  # side by side where there are cores for it
  for target in "${targets[@]}"; do fuzz_one "$target" & done
  wait
else
  for target in "${targets[@]}"; do fuzz_one "$target"; done
fi
failed=0
for target in "${targets[@]}"; do
  grep -E "^stat::(number_of_executed_units|new_units_added)" "$work/log-$target.txt" | sed "s/^/  $target: /" || true
  if [ "$(cat "$work/status-$target" 2>/dev/null || echo missing)" != 0 ]; then
    failed=1
    echo "fuzz target $target found a fault:"
    tail -n 60 "$work/log-$target.txt"
    mkdir -p build/fuzz/findings
    cp "$work/findings-$target"/* build/fuzz/findings/ 2>/dev/null || true
    echo "inputs kept in build/fuzz/findings/: fix the fault, then add the input to fuzz/corpus/$target/"
  fi
done
[ "$failed" -eq 0 ]
for target in "${targets[@]}"; do
  echo "  $target: replaying $(ls "$work/$target" | wc -l) inputs"
  build/fuzz/bin/talvane_fuzz_"$target" -runs=0 "$work/$target" > "$work/replay-$target.txt" 2>&1 \
    || { tail -n 60 "$work/replay-$target.txt"; exit 1; }
done

phase "valgrind memcheck"
if [ ! -x build/dev/bin/talvane_tests ]; then
  cmake --workflow --preset dev
fi
memcheck() {
  echo "  valgrind: $*"
  valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --show-leak-kinds=definite,indirect "$@" > "$work/valgrind.txt" 2>&1 \
    || { tail -n 80 "$work/valgrind.txt"; exit 1; }
}
memcheck build/dev/bin/talvane_tests
# The 100 MB and million-header files only cost time under valgrind; the
# sanitizer runs above cover them.
memcheck build/dev/bin/talvane_hardening_tests --gtest_filter=-HugeFiles.*
memcheck build/dev/bin/talvane_file_layer_tests
memcheck build/dev/bin/talvane_syscall_tests
memcheck build/dev/bin/talvane_fuzz_load_replay fuzz/corpus/load
memcheck build/dev/bin/talvane_fuzz_differential_replay fuzz/corpus/differential
# The tool's readers too. Not import and roundtrip: their iconv opens its
# converters with dlopen, where valgrind finds fault with the dynamic
# loader's own string compares; the sanitizer build replays them.
for target in po xliff report xml_reader; do
  memcheck build/dev/bin/talvane_fuzz_${target}_replay fuzz/corpus/$target
done

phase "all clean"
