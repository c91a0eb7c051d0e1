#!/bin/sh
# Runs a Windows program under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR),
# headless, in a 32-bit prefix of its own, and passes on its exit status.
#
# Wine's first process starts wineserver and Wine's service processes. If
# they inherited CTest's output pipe, CTest would wait for them to exit,
# seconds per test. So the server and the prefix's boot are started here,
# once, with stdio detached; the lock makes parallel tests wait while the
# first one creates the prefix, and is not inherited by the daemons.
if ! command -v wine >/dev/null 2>&1; then
  echo "wine-run.sh: wine is not installed (apt-get install wine wine32:i386)" >&2
  exit 127
fi
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/talvane-wine32-$(id -u)}"
export WINEARCH=win32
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
exec wine "$@"
