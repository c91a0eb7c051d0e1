#!/usr/bin/env bash
# The peak memory (maximum resident set, from /usr/bin/time -v) and the
# seconds of each of the tool's commands on the benchmark's ordinary files,
# at each size, beside the sum of the input files' sizes and the bound the
# tool holds to: three times the inputs plus 16 MB.
#
#   bench/tool_memory.sh [--sizes=100k,1M] [--core=N] [BIN_DIR]
#
# BIN_DIR holds talvane_bench and talvane (default build/release/bin). The
# base is the generator's LF file, the translation and the old base its
# CRLF file of the same entries; the PO and XLIFF files that import reads
# are the tool's own export of the two. Outputs go to a file with -o, as a
# pipeline writes them. Exits 1 when a peak passes its bound.
set -euo pipefail

sizes=100k,1M
core=13
bin=build/release/bin
for arg in "$@"; do
  case "$arg" in
    --sizes=*) sizes=${arg#--sizes=} ;;
    --core=*) core=${arg#--core=} ;;
    *) bin=$arg ;;
  esac
done
bench=$bin/talvane_bench
tool=$bin/talvane
for program in "$bench" "$tool"; do
  [ -x "$program" ] || { echo "tool_memory.sh: no $program (build it, or name the folder)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "tool_memory.sh: needs /usr/bin/time (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The generator writes its files, then measures lookups: one quick round.
"$bench" --sizes="$sizes" --fresh=1 --reps=1 --queries=1 --peers-max=0 --no-hostile --shape-entries=1000 \
  --dir="$work" --keep >/dev/null 2>&1

# "PEAK_KB SECONDS" of "$@" (exit status 1, a finding, is no failure).
measure() {
  local status=0
  taskset -c "$core" /usr/bin/time -f '%M %e' -o "$work/time" "$@" >/dev/null 2>"$work/err" || status=$?
  if [ "$status" -gt 1 ]; then
    echo "tool_memory.sh: '$*' failed with status $status: $(head -c 300 "$work/err")" >&2
    exit 1
  fi
  tail -n 1 "$work/time"
}
bytes() { local n=0 f; for f in "$@"; do n=$((n + $(stat -c %s "$f"))); done; echo "$n"; }

echo "| entries | command | inputs MB | peak MB | bound MB | peak / bound | s |"
echo "|---|---|---:|---:|---:|---:|---:|"
over=0
IFS=, read -r -a size_list <<<"$sizes"
for size in "${size_list[@]}"; do
  base=$work/resources-$size-lf.txt
  tr=$work/resources-$size-crlf.txt
  po=$work/$size.po
  xlf=$work/$size.xlf
  "$tool" export "$base" "$tr" -o "$po"
  "$tool" export "$base" "$tr" -o "$xlf"
  out=$work/out
  row() {
    local name=$1 inputs=$2
    shift 2
    local result peak seconds
    result=$(measure "$@") || exit 1
    peak=${result% *}
    seconds=${result#* }
    awk -v s="$size" -v n="$name" -v i="$inputs" -v p="$peak" -v t="$seconds" 'BEGIN {
      mb = i / 1e6; peak = p * 1024 / 1e6; bound = 3 * mb + 16.777216
      printf "| %s | %s | %.1f | %.1f | %.1f | %.2f%s | %.2f |\n", s, n, mb, peak, bound, peak / bound,
        (peak > bound ? " OVER" : ""), t }' | tee "$work/row"
    grep -q OVER "$work/row" && over=1
    return 0
  }
  row "get" "$(bytes "$base")" "$tool" get "$base" EditPrint0 100
  row "dump" "$(bytes "$base")" "$tool" dump "$base"
  row "check" "$(bytes "$base")" "$tool" check "$base"
  row "compare" "$(bytes "$base" "$tr")" "$tool" compare "$base" "$tr" --quiet
  row "export (template)" "$(bytes "$base")" "$tool" export "$base" -o "$out.pot"
  row "export (translation)" "$(bytes "$base" "$tr")" "$tool" export "$base" "$tr" -o "$out.po"
  row "export (XLIFF)" "$(bytes "$base" "$tr")" "$tool" export "$base" "$tr" -o "$out.xlf"
  row "export --previous" "$(bytes "$base" "$tr" "$tr")" "$tool" export "$base" "$tr" --previous "$tr" -o "$out.po"
  row "import (PO)" "$(bytes "$base" "$po")" "$tool" import "$base" "$po" -o "$out.txt"
  row "import (XLIFF)" "$(bytes "$base" "$xlf")" "$tool" import "$base" "$xlf" -o "$out.txt"
  rm -f "$out".* "$po" "$xlf"
done
exit "$over"
