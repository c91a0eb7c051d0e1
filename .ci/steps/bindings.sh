#!/usr/bin/env bash
# The language bindings in bindings/, each through its own tests, against a
# Release build of the library and with Debian's own toolchains:
#   - Python: the wheel with the library inside and the source archive,
#     made by bindings/python/talvane_build.py as docs/packaging.md says;
#     installed offline as docs/hosts.md says: the wheel by pip in a fresh
#     venv (its unittest suite run there, with the library inside the
#     package) and by Debian's pip into a folder, and `pip install
#     bindings/python` in a fresh venv (the suite run finding the library
#     through TALVANE_LIBRARY); mypy --strict on the package and its
#     builder; and the source folder left as it was;
#   - C#: Talvane.cs and its test program built by mono's mcs and run by
#     mono: once finding libtalvane.so on LD_LIBRARY_PATH, once finding
#     no library (what the host is told), once with only libtalvane.so.1
#     there and bindings/csharp/dllmap.config beside it (the NuGet package
#     has a step of its own, nuget.sh);
#   - Pascal: Talvane.pas compiled alone with hints as errors, and its test
#     program built by Free Pascal: once against libtalvane.so, once where
#     only libtalvane.so.1 is, through the link the unit tells to make.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/packages.sh
need_packages cmake g++ python3-pip python3-venv mypy mono-mcs mono-runtime fpc
source .ci/lib/host_checks.sh bindings
lib=$work/build/bin
library=libtalvane.so.$major
python=/usr/bin/python3  # Debian's: the first python3 on PATH may be another
export PYTHONDONTWRITEBYTECODE=1  # the tests run from the source tree

# passed: the summary that a test run printed last (unittest's in two lines).
passed() {
  local ran
  ran=$(grep '^Ran ' "$work/last.log") || true
  echo "   ${ran:+$ran: }$(tail -n 1 "$work/last.log")"
}

step "the library, a Release build"
quiet cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTALVANE_BUILD_TESTS=OFF \
  -DTALVANE_BUILD_BENCHMARKS=OFF -DTALVANE_BUILD_EXAMPLES=OFF -DTALVANE_BUILD_TOOLS=OFF
quiet cmake --build "$work/build" -j4
[ -f "$lib/$library" ] || fail "the build made no $lib/$library"

# What pip does as the guides give it, but offline: no index, no folder of
# wheels the machine may name (PIP_FIND_LINKS).
pip_offline() { env -u PIP_FIND_LINKS PIP_NO_INDEX=1 "$@"; }
# loaded_from PYTHON [VAR=VALUE...]: the library file that talvane loads
# there, run from the work folder (so that the package is the installed one).
loaded_from() {
  local interpreter=$1
  shift
  (cd "$work" && env -u TALVANE_LIBRARY -u LD_LIBRARY_PATH "$@" "$interpreter" -c \
    'import sys, talvane; talvane.load(sys.argv[1]).close(); print(talvane.__file__, talvane._library._name)' "$example")
}
tests=$source_dir/bindings/python/tests
# Nothing of a build or an install may stay in the source folder.
python_source_state() { find bindings/python -printf '%p %s %T@\n' | sort; }
python_source_before=$(python_source_state)

step "Python: the wheel and the source archive, by the command of docs/packaging.md"
grep -qxF "__version__ = \"$version\"" bindings/python/talvane/__init__.py \
  || fail "bindings/python/talvane/__init__.py does not say __version__ = \"$version\""
quiet "$python" bindings/python/talvane_build.py --strip strip --out "$work/dist" "$work/build"
wheel=$work/dist/talvane-$version-py3-none-linux_x86_64.whl
for made in "$wheel" "$work/dist/talvane-$version.tar.gz"; do
  [ -f "$made" ] || fail "talvane_build.py made no $made: $(ls "$work/dist")"
done
echo "   $(ls "$work/dist" | tr '\n' ' ')"

step "Python: the wheel installed by pip in a fresh venv, unittest with the library inside the package"
quiet "$python" -m venv "$work/venv"
quiet pip_offline "$work/venv/bin/pip" install "$wheel"
site=$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_path("platlib"))')
[ "$(loaded_from "$work/venv/bin/python")" = "$site/talvane/__init__.py $site/talvane/$library" ] \
  || fail "the venv's talvane did not load the library inside it: $(loaded_from "$work/venv/bin/python")"
(cd "$work" && quiet env -u TALVANE_LIBRARY -u LD_LIBRARY_PATH "$work/venv/bin/python" -m unittest discover -s "$tests")
passed

step "Python: the wheel installed by Debian's pip into a folder (--target)"
quiet pip_offline "$python" -m pip install --target "$work/python-target" "$wheel"
target=$work/python-target/talvane
[ "$(loaded_from "$python" PYTHONPATH="$work/python-target")" = "$target/__init__.py $target/$library" ] \
  || fail "talvane in $work/python-target did not load the library inside it"
echo "   $target/$library"

step "Python: pip install bindings/python in a fresh venv, unittest with TALVANE_LIBRARY"
quiet "$python" -m venv "$work/venv-source"
quiet pip_offline "$work/venv-source/bin/pip" install bindings/python
site=$("$work/venv-source/bin/python" -c 'import sysconfig; print(sysconfig.get_path("purelib"))')
[ ! -e "$site/talvane/$library" ] || fail "pip install bindings/python installed a library with the package"
(cd "$work" && quiet env -u LD_LIBRARY_PATH TALVANE_LIBRARY="$lib/$library" "$work/venv-source/bin/python" \
  -m unittest discover -s "$tests")
passed

step "Python: the type hints hold (mypy --strict), and the source folder is as it was"
quiet "$python" -m mypy --strict --no-incremental --cache-dir=/dev/null bindings/python/talvane bindings/python/talvane_build.py
[ "$(python_source_state)" = "$python_source_before" ] || fail "building and installing changed bindings/python:
$(diff <(echo "$python_source_before") <(python_source_state))"
echo "   mypy: $(tail -n 1 "$work/last.log")"

step "C#: Talvane.cs and its tests, built by mcs and run by mono"
mkdir "$work/csharp"
quiet mcs -warnaserror+ -out:"$work/csharp/TalvaneTests.exe" bindings/csharp/Talvane.cs bindings/csharp/tests/TalvaneTests.cs
quiet env LD_LIBRARY_PATH="$lib" mono "$work/csharp/TalvaneTests.exe"
passed

step "C#: no library anywhere: the exception says what was looked for, and where"
quiet env -u LD_LIBRARY_PATH mono "$work/csharp/TalvaneTests.exe" --without-library
passed

step "C#: only $library on the search path, mapped by dllmap.config"
mkdir "$work/runtime-only"
cp "$lib/$library" "$work/runtime-only/"
cp bindings/csharp/dllmap.config "$work/csharp/TalvaneTests.exe.config"
quiet env LD_LIBRARY_PATH="$work/runtime-only" mono "$work/csharp/TalvaneTests.exe"
passed

step "Pascal: Talvane.pas compiles without a warning, note or hint"
mkdir "$work/pascal"
quiet fpc -Mobjfpc -Sewnh -vwnh -FU"$work/pascal" bindings/pascal/Talvane.pas

step "Pascal: Talvane.pas and its tests, built by Free Pascal"
quiet fpc -Mobjfpc -Sew -vw -Fubindings/pascal -Fl"$lib" -FU"$work/pascal" -o"$work/pascal/talvane_test" \
  bindings/pascal/tests/talvane_test.pas
readelf -d "$work/pascal/talvane_test" | grep -qF "Shared library: [$library]" \
  || fail "the Pascal test program does not need $library"
quiet env LD_LIBRARY_PATH="$lib" "$work/pascal/talvane_test"
passed

# Without the development files' libtalvane.so the link fails, as the
# unit's header says; the link it tells the reader to make serves.
step "Pascal: linked with only $library, through the link that Talvane.pas tells to make"
mkdir "$work/pascal-runtime-only"
if fpc -Mobjfpc -Fubindings/pascal -Fl"$work/runtime-only" -FU"$work/pascal-runtime-only" \
  -o"$work/pascal-runtime-only/talvane_test" bindings/pascal/tests/talvane_test.pas >"$work/last.log" 2>&1; then
  fail "the Pascal test program linked without libtalvane.so: Talvane.pas says it cannot"
fi
grep -qF "cannot find -ltalvane" "$work/last.log" || { cat "$work/last.log" >&2; fail "the failed link did not say 'cannot find -ltalvane'"; }
grep -qF "ln -sf /usr/lib/x86_64-linux-gnu/$library link/libtalvane.so" bindings/pascal/Talvane.pas \
  || fail "Talvane.pas no longer says how to link without libtalvane.so"
mkdir "$work/pascal-runtime-only/link"
ln -s "$work/runtime-only/$library" "$work/pascal-runtime-only/link/libtalvane.so"
quiet fpc -Mobjfpc -Fubindings/pascal -Fl"$work/pascal-runtime-only/link" -FU"$work/pascal-runtime-only" \
  -o"$work/pascal-runtime-only/talvane_test" bindings/pascal/tests/talvane_test.pas
rm "$work/pascal-runtime-only/link/libtalvane.so"  # it runs with the run-time library alone
quiet env LD_LIBRARY_PATH="$work/runtime-only" "$work/pascal-runtime-only/talvane_test"
passed

echo "bindings: Python, C# and Pascal passed against $library $version"
