#!/usr/bin/env bash
# Talvane.dll for 32-bit and for 64-bit Windows. For each: cross-build it
# with MinGW-w64, run the whole suite under Wine (headless, in Wine
# prefixes of this run's own, removed afterwards), make the release zip and
# check that it holds exactly the files it should (tests/consumer/package/
# windows.txt), with a stripped DLL that names its debug information file,
# a Python wheel of the DLL's platform that carries the DLL as built,
# and documents whose every relative link resolves in the zip.
# Then, against the unpacked zip, as a Windows developer gets it:
#   - the zip's sample host, examples/host.c, built with the MinGW line
#     that examples/README.txt gives and run as it says;
#   - the host project in tests/consumer/host, cross-built with MinGW via
#     find_package, via pkg-config and on a plain compiler line (and with
#     Talvane's source as a subproject, whose Talvane_Runtime component
#     alone must install the DLL and its licence: host_matrix);
#   - tests/consumer/msvc/host.c, built as Visual C++ builds it: clang in
#     MSVC mode at /W4 /WX, as C and as C++, linked by lld-link against the
#     zip's Talvane.lib; and once more as a CMake project of Visual C++'s,
#     whose find_package must hand it Talvane.lib.
# Each host must import Talvane.dll and, run under Wine with the DLL beside
# it, print a text of the example file.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/packages.sh

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt-get update -qq
fi
need_packages cmake g++-mingw-w64-i686 g++-mingw-w64-x86-64-posix wine wine32:i386 wine64 pkgconf \
  llvm-14 lld-14 clang-14 python3
source .ci/lib/host_checks.sh windows

# cmake/wine-run.sh makes its 32-bit and 64-bit prefixes under TMPDIR:
# here, inside the work folder, so that they go with it.
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
stop_wine() {
  local prefix
  for prefix in "$TMPDIR"/talvane-wine32-* "$TMPDIR"/talvane-wine64-*; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  done
  return 0
}
at_exit stop_wine
run=$source_dir/cmake/wine-run.sh
# clang takes MSVC's command line when it is called clang-cl.
mkdir -p "$work/bin"
ln -s "$(command -v clang-14)" "$work/bin/clang-cl"
msvc_cl=("$work/bin/clang-cl" /nologo /W4 /WX /GS- /Zl /O2)
lld_link=(lld-link-14 /nologo /subsystem:console /entry:mainCRTStartup /nodefaultlib)

# run_host FOLDER/PROGRAM.exe DLL OBJDUMP: imports Talvane.dll, and prints
# the example's text beside a copy of the DLL: the MinGW host that text
# alone, the Visual C++ host (which checks more) that text on a line of its
# own among its checks, and PASS last.
run_host() {
  local exe=$1 out imports
  [ -f "$exe" ] || fail "no $exe"
  # (the output is kept first: grep -q would end the pipe early under pipefail)
  imports=$("$3" -p "$exe" | grep "DLL Name") || true
  [[ $imports == *"DLL Name: Talvane.dll"* ]] || fail "$exe does not import Talvane.dll: $imports"
  cp "$2" "$(dirname "$exe")/"
  cp "$example" "$(dirname "$exe")/resources.txt"
  out=$(cd "$(dirname "$exe")" && "$run" "./$(basename "$exe")" "$example" Messages 10 | tr -d '\r') \
    || { echo "$out" >&2; fail "$exe exited with an error"; }
  if [ "$out" != "$expected" ] && ! { grep -qxF -- "$expected" <<<"$out" && [ "$(tail -n 1 <<<"$out")" = PASS ]; }; then
    fail "$exe printed '$out', not '$expected'"
  fi
  echo "   $exe: $expected"
}

# The MinGW hosts against the unpacked zip (host_matrix, .ci/lib/host_checks.sh):
# each must import Talvane.dll and print the text beside the zip's DLL, or
# the subproject's.
mingw_run_host() {  # mingw_run_host PROGRAM DLL_FOLDER WAY
  run_host "$1" "$2/Talvane.dll" "$mingw-objdump"
}

# sample_host ZIP_ROOT: the zip's examples/host.c, built from the zip's
# folder with the MinGW line that examples/README.txt gives, and run as it
# says, with the DLL beside it.
sample_host() {
  local root=$1 copy=$work/sample-$preset line words out
  step "the zip's sample host, built with the line in examples/README.txt"
  cp -r "$root" "$copy"
  line=$(sed -n 's/^    gcc /gcc /p' "$copy/examples/README.txt")
  [ -n "$line" ] || fail "examples/README.txt gives no MinGW line (gcc ...)"
  read -ra words <<<"$line"
  words[0]=$mingw-gcc-posix
  (cd "$copy" && quiet "${words[@]}")
  cp "$copy/bin/Talvane.dll" "$copy/"
  out=$(cd "$copy" && "$run" ./host.exe 'examples\resources.txt' Messages 10 | tr -d '\r') \
    || fail "the sample host exited with an error: $out"
  [ "$out" = "$expected" ] || fail "the sample host printed '$out', not '$expected'"
  echo "   ${words[*]}: $out"
}

# msvc_hosts ZIP_ROOT TARGET DLLTOOL_MACHINE MINGW: tests/consumer/msvc/host.c
# as C and as C++, compiled in MSVC mode and linked with lld-link against
# the zip's Talvane.lib and a kernel32.lib made for its three functions.
msvc_hosts() {
  local root=$1 target=$2 machine=$3 mingw=$4 out=$work/msvc-$2 lang
  step "Visual C++ hosts ($target): clang in MSVC mode, /W4 /WX, as C and C++; lld-link with lib/Talvane.lib"
  mkdir -p "$out"
  if [ "$machine" = i386 ]; then  # x86: stdcall names, decorated in the .def, undecorated in the DLL
    quiet llvm-dlltool-14 -m i386 -k -d tests/consumer/msvc/kernel32.def -l "$out/kernel32.lib"
  else
    sed 's/@[0-9]*$//' tests/consumer/msvc/kernel32.def >"$out/kernel32.def"
    quiet llvm-dlltool-14 -m "$machine" -d "$out/kernel32.def" -l "$out/kernel32.lib"
  fi
  for lang in TC TP; do  # /TC: C, /TP: C++
    quiet "${msvc_cl[@]}" --target="$target" "/$lang" /I "$root/include" /c "/Fo$out/host_$lang.obj" \
      -- tests/consumer/msvc/host.c
    quiet "${lld_link[@]}" "$out/host_$lang.obj" "$root/lib/Talvane.lib" "$out/kernel32.lib" "/out:$out/host_$lang.exe"
    run_host "$out/host_$lang.exe" "$root/bin/Talvane.dll" "$mingw-objdump"
  done

  step "Visual C++ host ($target) as a CMake project: find_package(Talvane 1.0) in the unpacked zip"
  quiet cmake -S tests/consumer/msvc -B "$out/cmake" --toolchain "$source_dir/tests/consumer/msvc/clang-cl.cmake" \
    -DTALVANE_MSVC_TARGET="$target" -DTALVANE_CLANG_CL="$work/bin/clang-cl" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_PREFIX_PATH="$root" -DCMAKE_FIND_ROOT_PATH="$root" -DKERNEL32_LIBRARY="$out/kernel32.lib"
  [ "$(cat "$out/cmake/talvane_import_library.txt")" = "$root/lib/Talvane.lib" ] \
    || fail "find_package gave a Visual C++ host $(cat "$out/cmake/talvane_import_library.txt"), not lib/Talvane.lib"
  quiet cmake --build "$out/cmake"
  run_host "$out/cmake/msvc_host.exe" "$root/bin/Talvane.dll" "$mingw-objdump"
}

host_exe=.exe
host_runtime_list=runtime-windows

# one_windows PRESET ZIP_SUFFIX TOOLCHAIN MINGW MSVC_TARGET DLLTOOL_MACHINE PYTHON_PLATFORM
one_windows() {
  preset=$1
  local zip=Talvane-$version-$2 toolchain=$source_dir/cmake/$3 root tool_version wheel
  local PYTHON_PLATFORM=$7  # the wheel's tag in the zip's listing
  mingw=$4
  step "cmake --workflow --preset $preset (configure, build, the whole suite under Wine, package)"
  timed "the $preset workflow" cmake --workflow --preset "$preset" --fresh

  step "$zip.zip holds exactly what it should"
  check_package "build/$preset/$zip.zip" windows "$zip"
  mkdir -p "$work/$preset"
  (cd "$work/$preset" && cmake -E tar xf "$source_dir/build/$preset/$zip.zip")
  root=$work/$preset/$zip
  tool_version=$("$run" "$root/bin/talvane.exe" --version | tr -d '\r')
  [[ $tool_version == *"$version"* ]] || fail "the zip's talvane.exe --version says '$tool_version', not $version"
  # The DLL is stripped; a debugger finds its debug information through
  # the link to the file beside it.
  "$mingw-objdump" -s -j .gnu_debuglink "$root/bin/Talvane.dll" | grep -qF "Talvane.dll.debu" \
    || fail "the zip's Talvane.dll does not name Talvane.dll.debug"
  "$mingw-objdump" -h "$root/bin/Talvane.dll.debug" | grep -qF ".debug_info" \
    || fail "the zip's Talvane.dll.debug holds no debug information"
  ! "$mingw-objdump" -h "$root/bin/Talvane.dll" | grep -qF ".debug_info" || fail "the zip's Talvane.dll is not stripped"
  wheel=$root/bindings/python/talvane-$version-py3-none-$PYTHON_PLATFORM.whl
  /usr/bin/python3 -c 'import sys, zipfile
wheel = zipfile.ZipFile(sys.argv[1])
sys.exit(wheel.read("talvane/Talvane.dll") != open(sys.argv[2], "rb").read()
         or "Tag: py3-none-" + sys.argv[3] not in wheel.read(sys.argv[4] + ".dist-info/WHEEL").decode())' \
    "$wheel" "build/$preset/bin/Talvane.dll" "$PYTHON_PLATFORM" "talvane-$version" \
    || fail "$(basename "$wheel") does not carry build/$preset/bin/Talvane.dll, tagged $PYTHON_PLATFORM"

  timed "the sample host of $preset" sample_host "$root"
  timed "the MinGW hosts of $preset" host_matrix "$work/mingw-$preset" "$root" "$root/bin" mingw_run_host \
    --toolchain "$toolchain" -DCMAKE_FIND_ROOT_PATH="$root"
  timed "the Visual C++ hosts of $preset" msvc_hosts "$root" "$5" "$6" "$mingw"
}

host_cc=(i686-w64-mingw32-gcc-posix)
one_windows windows win32 mingw-i686.cmake i686-w64-mingw32 i686-pc-windows-msvc i386 win32
host_cc=(x86_64-w64-mingw32-gcc-posix)
one_windows windows64 win64 mingw-x86_64.cmake x86_64-w64-mingw32 x86_64-pc-windows-msvc i386:x86-64 win_amd64

echo "windows: both DLLs passed their suites; their zips served MinGW and Visual C++ hosts that printed '$expected'"
