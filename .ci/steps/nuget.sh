#!/usr/bin/env bash
# The NuGet package of the C# binding, made and used as a .NET user gets it:
#   1. the three native libraries it carries, each a Release build of the
#      library alone: Linux x86-64, and 32-bit and 64-bit Windows (MinGW);
#   2. the package, by the command that docs/packaging.md gives
#      (bindings/csharp/nuget/pack.cmake), told where they are;
#   3. its layout: a zip of exactly the files of tests/consumer/package/
#      nuget.txt (no folder entries), a .nuspec with the id, the version of
#      the project() call, the licence and the README; each native library
#      the very file of its build, the Linux one stripped;
#   4. a consumer, bindings/csharp/tests/PackageConsumer.cs, built by mono's
#      mcs against the unpacked package's lib/ alone and run by mono with
#      the package's libtalvane.so beside it (as a .NET publish for
#      linux-x64 lays it out), with nothing on LD_LIBRARY_PATH.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/packages.sh
need_packages cmake g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64-posix mono-mcs mono-runtime
source .ci/lib/host_checks.sh nuget

# build NAME [CMAKE_ARGUMENT...]: the library alone, Release, in $work/NAME.
build() {
  local name=$1
  shift
  quiet cmake -S . -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DTALVANE_BUILD_TESTS=OFF \
    -DTALVANE_BUILD_BENCHMARKS=OFF -DTALVANE_BUILD_EXAMPLES=OFF -DTALVANE_BUILD_TOOLS=OFF "$@"
  quiet cmake --build "$work/$name"
}
step "the native libraries: Linux x86-64, 32-bit and 64-bit Windows (MinGW-w64), Release"
build linux-x64
build win-x86 --toolchain cmake/mingw-i686.cmake
build win-x64 --toolchain cmake/mingw-x86_64.cmake
linux_x64=$work/linux-x64/bin/libtalvane.so.$major
win_x86=$work/win-x86/bin/Talvane.dll
win_x64=$work/win-x64/bin/Talvane.dll

step "cmake -P bindings/csharp/nuget/pack.cmake"
quiet cmake -DLINUX_X64="$linux_x64" -DWIN_X86="$win_x86" -DWIN_X64="$win_x64" -DOUTPUT_DIR="$work/nuget" \
  -P bindings/csharp/nuget/pack.cmake
package=$work/nuget/Talvane.Net.$version.nupkg
[ -f "$package" ] || fail "pack.cmake made no $package"
echo "   $package: $(stat -c %s "$package") bytes"

step "the package's layout"
entries=$(cmake -E tar tf "$package")
! grep -E '^\./|/$' <<<"$entries" || fail "the package has folder entries or ./ names, which NuGet does not write"
mkdir "$work/package"
(cd "$work/package" && cmake -E tar xf "$package")
check_package "$work/package" nuget .
nuspec=$work/package/Talvane.Net.nuspec
for line in "<id>Talvane.Net</id>" "<version>$version</version>" '<license type="expression">MIT</license>' \
  "<readme>README.md</readme>" '<group targetFramework=".NETFramework4.6.2" />'; do
  grep -qF -- "$line" "$nuspec" || fail "the nuspec has no $line"
done
grep -qF 'Target="/Talvane.Net.nuspec"' "$work/package/_rels/.rels" || fail "_rels/.rels does not point to the nuspec"
cmp -s "$win_x86" "$work/package/runtimes/win-x86/native/Talvane.dll" || fail "win-x86 holds another DLL than the 32-bit build's"
cmp -s "$win_x64" "$work/package/runtimes/win-x64/native/Talvane.dll" || fail "win-x64 holds another DLL than the 64-bit build's"
soname=$(readelf -d "$work/package/runtimes/linux-x64/native/libtalvane.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libtalvane.so.$major" ] || fail "linux-x64's libtalvane.so has the SONAME '$soname'"
! readelf -S "$work/package/runtimes/linux-x64/native/libtalvane.so" | grep -qF .symtab || fail "linux-x64's libtalvane.so is not stripped"
grep -qF 'M:Talvane.Table.TryGet(System.String,System.UInt32,System.String@)' "$work/package/lib/net462/Talvane.Net.xml" \
  || fail "Talvane.Net.xml does not document TryGet"
echo "   the files of tests/consumer/package/nuget.txt; Talvane.Net $version, MIT, README.md"

step "a consumer built by mcs against the unpacked package, run by mono beside its assembly and libtalvane.so"
mkdir "$work/app"
quiet mcs -warnaserror+ -r:"$work/package/lib/net462/Talvane.Net.dll" -out:"$work/app/PackageConsumer.exe" \
  bindings/csharp/tests/PackageConsumer.cs
cp "$work/package/lib/net462/Talvane.Net.dll" "$work/package/runtimes/linux-x64/native/libtalvane.so" "$work/app/"
out=$(cd "$work" && env -u LD_LIBRARY_PATH mono app/PackageConsumer.exe "$example" "$version") \
  || fail "the consumer of the package failed"
[ "$out" = "$expected" ] || fail "the consumer of the package printed '$out', not '$expected'"
echo "   $out"

echo "nuget: Talvane.Net.$version.nupkg holds what it should, and served a consumer built against it"
