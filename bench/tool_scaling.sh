#!/usr/bin/env bash
# Times `talvane check` and `talvane dump` on each hostile shape at two
# sizes, the second twice the first, and prints the seconds and the ratio
# between them: a tool whose work grows in step with its file shows about 2,
# one that grows with the square of it about 4. The files come from the
# benchmark's own generator (talvane_bench --write-shape).
#
#   bench/tool_scaling.sh [--quick] [BIN_DIR]
#
# BIN_DIR holds talvane_bench and talvane (default build/release/bin).
# --quick: small files, for CI (the ratios of tiny files say little).
#
# Then `talvane compare FILE FILE` on two shapes made here: ids that are all
# multiples of the bucket count that libstdc++ gives a hash table reserved
# for as many entries (30727 for 30000, 62233 for 60000; its hash of an
# integer is the integer, so they share one bucket), and a placeholder of a
# high position (%4096$d) in every text.
set -euo pipefail

quick=0
bin=build/release/bin
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    *) bin=$arg ;;
  esac
done
bench=$bin/talvane_bench
tool=$bin/talvane
for program in "$bench" "$tool"; do
  [ -x "$program" ] || { echo "tool_scaling.sh: no $program (build it, or name the folder)" >&2; exit 2; }
done

# The first of the two sizes, in bytes, for each shape. Colliding names stay
# small: the library's loader takes time in the square of their number.
if [ "$quick" = 1 ]; then
  base=(--shape-bytes=200k --collide-bytes=20k --headers-bytes=110k --huge-bytes=500k)
else
  base=(--shape-bytes=20M --collide-bytes=250k --headers-bytes=5500k --huge-bytes=50M)
fi
doubled=()
for option in "${base[@]}"; do
  value=${option#*=}
  case "$value" in
    *k) n=$(( ${value%k} * 2 ))k ;;
    *M) n=$(( ${value%M} * 2 ))M ;;
    *) n=$(( value * 2 )) ;;
  esac
  doubled+=("${option%%=*}=$n")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds that "$@" takes; its output goes nowhere. Exit status 1 (check's
# warnings) is a finding, not a failure.
seconds() {
  local start end status=0
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || status=$?
  end=$(date +%s.%N)
  if [ "$status" -gt 1 ]; then
    echo "tool_scaling.sh: '$*' failed with status $status" >&2
    exit 1
  fi
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / (a + 1e-6) }'; }
megabytes() { awk -v n="$(stat -c %s "$1")" 'BEGIN { printf "%.2f", n / 1e6 }'; }

echo "| shape | command | small MB | small s | large MB | large s | large / small |"
echo "|---|---|---:|---:|---:|---:|---:|"
for shape in colliding-names one-entry headers-only step-1000 falling-ids one-id long-line long-name; do
  "$bench" --write-shape="$shape" --out="$work/small.txt" "${base[@]}" >/dev/null
  "$bench" --write-shape="$shape" --out="$work/large.txt" "${doubled[@]}" >/dev/null
  small_mb=$(megabytes "$work/small.txt")
  large_mb=$(megabytes "$work/large.txt")
  for command in check dump; do
    small_s=$(seconds "$tool" "$command" "$work/small.txt")
    large_s=$(seconds "$tool" "$command" "$work/large.txt")
    printf '| %s | %s | %s | %.3f | %s | %.3f | %s |\n' "$shape" "$command" "$small_mb" "$small_s" "$large_mb" \
      "$large_s" "$(ratio "$small_s" "$large_s")"
  done
done

# compare: the shapes are written here, at sizes of their own.
crafted_ids() { awk -v n="$1" -v p="$2" 'BEGIN { print "[M]"; for (k = 1; k <= n; k++) printf "%.0f=b\n", k * p }'; }
high_placeholder() { awk -v n="$1" 'BEGIN { print "[M]"; for (k = 1; k <= n; k++) printf "%d=%%4096$d\n", k }'; }
if [ "$quick" = 1 ]; then placeholders=(10000 20000); else placeholders=(100000 200000); fi
for shape in crafted-ids high-placeholder; do
  if [ "$shape" = crafted-ids ]; then
    crafted_ids 30000 30727 >"$work/small.txt"
    crafted_ids 60000 62233 >"$work/large.txt"
  else
    high_placeholder "${placeholders[0]}" >"$work/small.txt"
    high_placeholder "${placeholders[1]}" >"$work/large.txt"
  fi
  small_s=$(seconds "$tool" compare "$work/small.txt" "$work/small.txt" --quiet)
  large_s=$(seconds "$tool" compare "$work/large.txt" "$work/large.txt" --quiet)
  printf '| %s | compare | %s | %.3f | %s | %.3f | %s |\n' "$shape" "$(megabytes "$work/small.txt")" "$small_s" \
    "$(megabytes "$work/large.txt")" "$large_s" "$(ratio "$small_s" "$large_s")"
done
