#!/bin/sh
# The Windows side of compare_builds.sh: loads each file in fresh Wine
# processes with two builds of talvane_profile_bench.exe and their DLLs, in
# turn (floor, A, B, floor, A, B, ...), pinned to one core with Wine's
# server, and prints the median, least and most of each load (InitTalvane
# alone; the floor's ReadFile and line count), with B / A and each against
# the floor's median.
#
#   bench/windows/compare_dlls.sh BIN_DIR_A BIN_DIR_B ROUNDS CORE FILE...
#
# Each BIN_DIR holds a talvane_profile_bench.exe and the Talvane.dll it runs
# with (both 32-bit or both 64-bit). FILE is a full path of a resource file
# (talvane_bench --keep --dir=DIR leaves its files), given to Wine on its
# drive Z:. The Wine prefix is $WINEPREFIX, or one of its own under /tmp.
set -eu
a=$1 b=$2 rounds=$3 core=$4
shift 4
here=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="${WINEPREFIX:-/tmp/talvane-compare-dlls-$(id -u)}"
run() { # BIN_DIR CONTENDER FILE SECTION ID -> "first-call LOAD CALL"
  (cd "$1" && taskset -c "$core" "$here/cmake/wine-run.sh" ./talvane_profile_bench.exe "--child-first=$2" \
    "--file=Z:$3" "--section=$4" "--id=$5" | tr -d '\r')
}
stats() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.3f", v[int((NR + 1) / 2)] / 1e6, v[1] / 1e6, v[NR] / 1e6 }'; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%-36s %6s %8s %22s %22s %6s %6s %6s\n' file bytes/e floor_ms "A_ms (min-max)" "B_ms (min-max)" B/A A/fl B/fl
for file in "$@"; do
  section=$(grep -m1 '^\[' "$file" | tr -d '[]\r')
  id=$(awk -v s="[$section]" 'f && /^[0-9]+=/ { sub(/=.*/, ""); print; exit } $0 == s || $0 == s "\r" { f = 1 }' "$file")
  : >"$tmp/f"; : >"$tmp/a"; : >"$tmp/b"
  i=0
  while [ "$i" -lt "$rounds" ]; do
    run "$a" "read+count (floor)" "$file" "$section" "$id" | awk '{ print $2 }' >>"$tmp/f"
    run "$a" talvane "$file" "$section" "$id" | awk '{ print $2 }' >>"$tmp/a"
    run "$b" talvane "$file" "$section" "$id" | awk '{ print $2 }' >>"$tmp/b"
    i=$((i + 1))
  done
  entries=$(grep -c '^[0-9]*=' "$file" || true)
  size=$(stat -c %s "$file")
  echo "$(basename "$file") $size $entries $(stats <"$tmp/f") $(stats <"$tmp/a") $(stats <"$tmp/b")" |
    awk '{ printf "%-36s %6.1f %8s %8s (%s-%s) %8s (%s-%s) %6.3f %6.2f %6.2f\n", $1, $2 / ($3 > 0 ? $3 : 1), $4, $7, $8,
           $9, $10, $11, $12, $10 / $7, $7 / $4, $10 / $4 }'
done
