#!/usr/bin/env bash
# The benchmark, in quick mode (small files, one repetition), so that it
# keeps building and running against the peers. Nothing is asserted about
# the timings: the run fails only if the program fails to build, or if
# Talvane answers a lookup differently from the ideal table of the same file.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/packages.sh
need_packages cmake g++ libinih-dev libsimpleini-dev

build=build/ci-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALVANE_WERROR=ON -DTALVANE_BUILD_BENCHMARKS=ON \
      -DTALVANE_BUILD_TESTS=OFF -DTALVANE_BUILD_EXAMPLES=OFF -DTALVANE_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j8 --target talvane_bench
"$build/bin/talvane_bench" --quick --csv="$work/bench.csv"

# The plot script too, where matplotlib is at hand (it is not installed for this).
if /usr/bin/python3 -c 'import matplotlib' 2>/dev/null; then
  /usr/bin/python3 bench/plot_bench.py "$work/bench.csv" "$work/bench.png"
fi
