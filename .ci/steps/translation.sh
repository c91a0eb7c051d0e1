#!/usr/bin/env bash
# talvane export and import with the translators' own tools: GNU gettext
# (msgfmt --check, msgmerge), polib and translate-toolkit's xliff2po, as
# Debian packages them. A Release build of the tool, then
# tests/tool/translation_roundtrip.py on random files in every line shape
# the library reads, UTF-8 and CP1252, and every refusal (see the script);
# then compare's printf verdicts against msgfmt --check's
# (tests/tool/printf_msgfmt.py).
# Debian's own interpreter runs it: it is the one that sees python3-polib.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/packages.sh
need_packages cmake g++ gettext python3-polib translate-toolkit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "-- build the tool (Release)"
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTALVANE_WERROR=ON -DTALVANE_BUILD_TESTS=OFF \
  -DTALVANE_BUILD_EXAMPLES=OFF -DTALVANE_BUILD_BENCHMARKS=OFF >"$work/build.log" 2>&1 \
  || { cat "$work/build.log" >&2; exit 1; }
cmake --build "$work/build" -j4 --target talvane_cli >>"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

echo "-- translation round trip (msgfmt, msgmerge, polib, xliff2po, ElementTree)"
/usr/bin/python3 tests/tool/translation_roundtrip.py "$work/build/bin/talvane" --files 60

echo "-- printf directives: compare and msgfmt --check agree"
/usr/bin/python3 tests/tool/printf_msgfmt.py "$work/build/bin/talvane"
