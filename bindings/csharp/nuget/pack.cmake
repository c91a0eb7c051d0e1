# Makes the NuGet package Talvane.Net.<version>.nupkg, offline, from the
# three native libraries that the builds made and the C# binding:
#
#   cmake -P bindings/csharp/nuget/pack.cmake
#
# takes them from the preset builds (cmake --workflow --preset release,
# windows and windows64); name others with
#
#   cmake -DLINUX_X64=<libtalvane.so.1> -DWIN_X86=<32-bit Talvane.dll> -DWIN_X64=<64-bit Talvane.dll>
#         [-DOUTPUT_DIR=<folder>] [-DCSC=<mcs or csc>] -P bindings/csharp/nuget/pack.cmake
#
# Paths may be relative to the source folder. The package goes to
# OUTPUT_DIR (build/nuget unless given) and holds
#   Talvane.Net.nuspec, [Content_Types].xml, _rels/.rels   what makes it a package
#   README.md, LICENSE.txt                                 this folder's README, the licence
#   lib/net462/Talvane.Net.dll, Talvane.Net.xml            the binding and its documentation
#   runtimes/win-x86/native/Talvane.dll                    the native libraries, by runtime
#   runtimes/win-x64/native/Talvane.dll
#   runtimes/linux-x64/native/libtalvane.so
# A .nupkg is a zip of these: cmake -E tar makes it, and no NuGet client is
# needed. tests/consumer/package/nuget.txt lists them for CI.
cmake_minimum_required(VERSION 3.25)
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(here "${CMAKE_CURRENT_LIST_DIR}")

file(STRINGS "${source_dir}/CMakeLists.txt" project_line REGEX "^project\\(Talvane VERSION ")
string(REGEX MATCH "VERSION ([0-9.]+)" _ "${project_line}")
set(TALVANE_VERSION "${CMAKE_MATCH_1}")
if(NOT TALVANE_VERSION)
  message(FATAL_ERROR "no version in the project() call of ${source_dir}/CMakeLists.txt")
endif()

# absolute(VAR DEFAULT): VAR made absolute against the source folder.
function(absolute var default)
  if(NOT DEFINED ${var})
    set(${var} "${default}")
  endif()
  get_filename_component(path "${${var}}" ABSOLUTE BASE_DIR "${source_dir}")
  set(${var} "${path}" PARENT_SCOPE)
endfunction()
absolute(LINUX_X64 build/release/bin/libtalvane.so.1)
absolute(WIN_X86 build/windows/bin/Talvane.dll)
absolute(WIN_X64 build/windows64/bin/Talvane.dll)
absolute(OUTPUT_DIR build/nuget)

# The bytes from OFFSET, LENGTH of them, as little-endian hex ("014c").
function(read_le var file offset length)
  file(READ "${file}" hex OFFSET ${offset} LIMIT ${length} HEX)
  string(REGEX MATCHALL ".." bytes "${hex}")
  list(REVERSE bytes)
  list(JOIN bytes "" value)
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# check_native(PATH KIND MACHINE WHAT HOW): the file is there and is built
# for the runtime it goes to, so that a swapped pair of DLLs cannot pass.
function(check_native path kind machine what how)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "no ${what} at ${path}: build it with ${how}, or name it with -D...=<path>")
  endif()
  if(kind STREQUAL "PE")
    read_le(lfanew "${path}" 60 4)
    math(EXPR offset "0x${lfanew} + 4")
    read_le(found "${path}" ${offset} 2)
  else()
    read_le(found "${path}" 18 2)
  endif()
  if(NOT found STREQUAL machine)
    message(FATAL_ERROR "${path} is not the ${what}: its machine is 0x${found}, not 0x${machine}")
  endif()
endfunction()
check_native("${LINUX_X64}" ELF 003e "x86-64 Linux libtalvane.so.1"
             "cmake --workflow --preset release")
check_native("${WIN_X86}" PE 014c "32-bit Talvane.dll" "cmake --workflow --preset windows")
check_native("${WIN_X64}" PE 8664 "64-bit Talvane.dll" "cmake --workflow --preset windows64")

if(NOT CSC)
  find_program(CSC NAMES mcs csc)
  if(NOT CSC)
    message(FATAL_ERROR "no C# compiler: install mono's mcs (Debian: mono-mcs), or name one with -DCSC=<path>")
  endif()
endif()

set(id Talvane.Net)
set(stage "${OUTPUT_DIR}/${id}.${TALVANE_VERSION}.staging")
set(package "${OUTPUT_DIR}/${id}.${TALVANE_VERSION}.nupkg")
file(REMOVE_RECURSE "${stage}")
file(REMOVE "${package}")
file(MAKE_DIRECTORY "${stage}/lib/net462" "${stage}/_rels" "${stage}/runtimes/win-x86/native"
                    "${stage}/runtimes/win-x64/native" "${stage}/runtimes/linux-x64/native")

configure_file("${here}/AssemblyInfo.cs.in" "${stage}/AssemblyInfo.cs" @ONLY)
execute_process(
  COMMAND "${CSC}" -nologo -target:library -optimize+ -warnaserror+ "-out:${stage}/lib/net462/${id}.dll"
          "-doc:${stage}/lib/net462/${id}.xml" "${source_dir}/bindings/csharp/Talvane.cs" "${stage}/AssemblyInfo.cs"
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE "${stage}/AssemblyInfo.cs")

file(COPY_FILE "${WIN_X86}" "${stage}/runtimes/win-x86/native/Talvane.dll")
file(COPY_FILE "${WIN_X64}" "${stage}/runtimes/win-x64/native/Talvane.dll")
# The name that DllImport("talvane") looks for; the file is the library
# itself, since a zip keeps no symbolic links, stripped as Debian's is (the
# DLLs come stripped from their builds).
find_program(STRIP NAMES strip)
if(STRIP)
  execute_process(COMMAND "${STRIP}" --strip-unneeded -o "${stage}/runtimes/linux-x64/native/libtalvane.so" "${LINUX_X64}"
                  COMMAND_ERROR_IS_FATAL ANY)
else()
  file(COPY_FILE "${LINUX_X64}" "${stage}/runtimes/linux-x64/native/libtalvane.so")
endif()
file(COPY_FILE "${here}/README.md" "${stage}/README.md")
file(COPY_FILE "${source_dir}/LICENSE" "${stage}/LICENSE.txt")
configure_file("${here}/${id}.package.xml.in" "${stage}/${id}.nuspec" @ONLY)
file(COPY_FILE "${here}/Content_Types.xml" "${stage}/[Content_Types].xml")
file(COPY_FILE "${here}/rels.xml" "${stage}/_rels/.rels")

# Files only, no folder entries, as NuGet writes them.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
list(SORT files)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${package}" --format=zip -- ${files}
                WORKING_DIRECTORY "${stage}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${stage}")
message(STATUS "Made ${package}")
