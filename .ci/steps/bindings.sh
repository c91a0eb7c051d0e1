#!/usr/bin/env bash
# The language bindings in bindings/, each through its own tests, against a
# Release build of the library and with Debian's own toolchains:
#   - Python: bindings/python installed offline by pip into a temporary
#     folder, its unittest suite run by Debian's /usr/bin/python3: once
#     finding the library through TALVANE_LIBRARY, once with the library
#     installed inside the package;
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
need_packages cmake g++ python3-pip python3-setuptools python3-wheel mono-mcs mono-runtime fpc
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

step "Python: pip install bindings/python (offline), unittest with TALVANE_LIBRARY"
py_version=$(sed -n 's/^version = "\(.*\)"$/\1/p' bindings/python/pyproject.toml)
[ "$py_version" = "$version" ] || fail "bindings/python/pyproject.toml says version '$py_version', not $version"
grep -qxF "__version__ = \"$version\"" bindings/python/talvane/__init__.py \
  || fail "bindings/python/talvane/__init__.py does not say __version__ = \"$version\""
# pip builds in the folder it is given: a copy, so the source tree stays clean.
cp -r bindings/python "$work/python-source"
pip_install=("$python" -m pip install --no-build-isolation --no-index --disable-pip-version-check --target)
quiet "${pip_install[@]}" "$work/python" "$work/python-source"
# Run from the work folder, so that the package imported is the installed one.
tests=$source_dir/bindings/python/tests
imported=$(cd "$work" && PYTHONPATH=$work/python "$python" -c 'import talvane; print(talvane.__file__)')
[ "$imported" = "$work/python/talvane/__init__.py" ] || fail "the tests would import talvane from $imported"
(cd "$work" && quiet env PYTHONPATH="$work/python" TALVANE_LIBRARY="$lib/$library" "$python" -m unittest discover -s "$tests")
passed

step "Python: the library installed inside the package, found beside it"
cp "$lib/$library" "$work/python-source/talvane/"
quiet "${pip_install[@]}" "$work/python-bundled" "$work/python-source"
[ -f "$work/python-bundled/talvane/$library" ] || fail "pip did not install $library with the package"
loaded=$(cd "$work" && env -u TALVANE_LIBRARY PYTHONPATH="$work/python-bundled" "$python" -c \
  'import sys, talvane; talvane.load(sys.argv[1]).close(); print(talvane._library._name)' "$example")
[ "$loaded" = "$work/python-bundled/talvane/$library" ] || fail "the package loaded $loaded, not the library beside it"
(cd "$work" && quiet env -u TALVANE_LIBRARY -u LD_LIBRARY_PATH PYTHONPATH="$work/python-bundled" \
  "$python" -m unittest discover -s "$tests")
passed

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
