#!/bin/sh
# Loads each file in fresh processes with two builds of talvane_bench, in
# turn (A, B, A, B, ...), pinned to one core, and prints the median and the
# slowest of each, with the ratio B / A: a before-and-after measured in one
# run, so that a noisy moment falls on both alike.
#
#   bench/compare_builds.sh BIN_DIR_A BIN_DIR_B ROUNDS CORE FILE...
#
# Each BIN_DIR holds a talvane_bench and the libtalvane it runs with.
set -eu
a=$1 b=$2 rounds=$3 core=$4
shift 4
run() { LD_LIBRARY_PATH="$1" taskset -c "$core" "$1/talvane_bench" --child-load="$2" --file="$3"; }
stats() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f %.2f", v[int((NR + 1) / 2)] / 1e6, v[NR] / 1e6 }'; }
printf '%-40s %9s %9s %9s %9s %6s %6s %6s\n' file A_med A_max B_med B_max B/A heldB peakB
for file in "$@"; do
  : >/tmp/cmp.$$.a; : >/tmp/cmp.$$.b; : >/tmp/cmp.$$.m
  i=0
  while [ "$i" -lt "$rounds" ]; do
    run "$a" talvane "$file" | awk '{ print $2 }' >>/tmp/cmp.$$.a
    run "$b" talvane "$file" | tee -a /tmp/cmp.$$.m | awk '{ print $2 }' >>/tmp/cmp.$$.b
    i=$((i + 1))
  done
  size=$(stat -c %s "$file")
  sa=$(stats </tmp/cmp.$$.a); sb=$(stats </tmp/cmp.$$.b)
  mem=$(awk -v s="$size" '{ h = $3 > $5 ? $3 : $5; p = $4 > $6 ? $4 : $6; if (h > H) H = h; if (p > P) P = p }
        END { printf "%.2f %.2f", H / s, P / s }' /tmp/cmp.$$.m)
  echo "$(basename "$file") $sa $sb $mem" | awk '{ printf "%-40s %9s %9s %9s %9s %6.3f %6s %6s\n", $1, $2, $3, $4, $5, $4 / $2, $6, $7 }'
done
rm -f /tmp/cmp.$$.a /tmp/cmp.$$.b /tmp/cmp.$$.m
