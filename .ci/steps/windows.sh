#!/usr/bin/env bash
# Talvane.dll: cross-build it with MinGW-w64 and run its whole suite under
# Wine, headless, in a Wine prefix of its own that is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/packages.sh

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt-get update -qq
fi
need_packages g++-mingw-w64-i686 wine wine32:i386

WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/talvane-ci-wine.XXXXXX")"
export WINEPREFIX
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
}
trap cleanup EXIT

cmake --workflow --preset windows --fresh
