#!/bin/sh
# Runs a Windows program under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR),
# headless, and passes on its exit status.
#
# A 32-bit program runs in a 32-bit prefix, a 64-bit one in a 64-bit prefix:
# a prefix first made by 32-bit Wine stays 32-bit, and the 32-bit suite
# should see a plain 32-bit Windows, not WoW64. Each kind has a prefix of
# its own under ${TMPDIR:-/tmp}. WINEPREFIX, when set, is used for both as
# it is (a new one is made 64-bit when 64-bit Wine is installed).
#
# Wine's first process starts wineserver and Wine's service processes. If
# they inherited CTest's output pipe, CTest would wait for them to exit,
# seconds per test. So the server and the prefix's boot are started here,
# once, with stdio detached; the lock makes parallel tests wait while the
# first one creates the prefix, and is not inherited by the daemons.
if ! command -v wine >/dev/null 2>&1; then
  echo "wine-run.sh: wine is not installed (apt-get install wine wine32:i386 wine64)" >&2
  exit 127
fi

# The machine field of the PE header: 8664 is x64, anything else (014c,
# or a name that is no file) is taken as 32-bit.
machine=
if [ -f "$1" ]; then
  pe_offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$pe_offset" ] && machine=$(od -An -tx2 -j$((pe_offset + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
fi
if [ "$machine" = 8664 ]; then
  bits=64
else
  bits=32
fi
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEARCH=win$bits
  export WINEPREFIX="${TMPDIR:-/tmp}/talvane-wine$bits-$(id -u)"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"  # no Mono or Gecko prompt
export DISPLAY=
mkdir -p "$WINEPREFIX"
(
  flock 9
  # 0: this call started the server, so boot the prefix; 2: one runs already.
  if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX.lock"
# Under load, Wine itself now and then dies of a segfault as a program
# exits, after the program has done its work (seen in tests that printed
# PASSED). CTest runs a failed test again (the Windows test presets), but
# a crash while listing a program's tests at build time would fail the
# build, so a listing is taken again, up to three times, and only the
# last attempt's output is passed on.
case " $* " in
  *" --gtest_list_tests "*)
    out=$(mktemp) err=$(mktemp)
    trap 'rm -f "$out" "$err"' EXIT
    for attempt in 1 2 3; do
      status=0
      wine "$@" >"$out" 2>"$err" </dev/null || status=$?
      [ "$status" -eq 139 ] || break
    done
    cat "$out"
    cat "$err" >&2
    exit "$status"
    ;;
esac
exec wine "$@"
