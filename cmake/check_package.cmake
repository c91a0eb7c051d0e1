# Lists a package and compares its files with the expected list.
#   cmake -DARCHIVE=<.zip|.tar.gz|.deb|folder> -DEXPECTED=<list file> -DTOP=<folder> -DVERSION=<a.b.c.d>
#         [-DLIBDIR=lib/x86_64-linux-gnu] -P check_package.cmake
#
# Every file must sit under the one top folder TOP (for a .deb, the install
# prefix without its slash, e.g. usr; for a folder, such as an install
# prefix, a folder in it or "."). The list file names one file a line,
# relative to TOP, with @VERSION@ and @MAJOR@ for the version's parts and
# @LIBDIR@ for the library folder (lib unless given); lines starting with #
# are remarks. Folders are not listed: a file implies them. A file too many
# fails as a file missing does.
cmake_minimum_required(VERSION 3.25)
foreach(arg ARCHIVE EXPECTED TOP VERSION)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "check_package.cmake needs -D${arg}=...")
  endif()
endforeach()
if(NOT DEFINED LIBDIR)
  set(LIBDIR lib)
endif()

if(IS_DIRECTORY "${ARCHIVE}")
  # Symbolic links are listed as the files they are, not followed.
  file(GLOB_RECURSE listing LIST_DIRECTORIES false RELATIVE "${ARCHIVE}" "${ARCHIVE}/*")
  if(TOP STREQUAL ".")
    list(TRANSFORM listing PREPEND "./")
  endif()
  list(JOIN listing "\n" listing)
elseif(ARCHIVE MATCHES "\\.deb$")
  find_program(DPKG_DEB dpkg-deb REQUIRED)
  execute_process(COMMAND ${DPKG_DEB} -c ${ARCHIVE} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  # "-rw-r--r-- root/root 5669 2026-12-24 01:28 ./usr/include/talvane.h" (and "a -> b" for links)
  string(REGEX REPLACE "[^\n]* \\./([^\n]*)" "\\1" listing "${listing}")
  string(REGEX REPLACE " -> [^\n]*" "" listing "${listing}")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ARCHIVE} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
endif()
string(REGEX MATCHALL "[^\n]+" entries "${listing}")

set(got "")
set(outside "")
foreach(entry IN LISTS entries)
  if(entry MATCHES "/$")  # a folder
    continue()
  endif()
  string(LENGTH "${TOP}/" top_length)
  string(SUBSTRING "${entry}" 0 ${top_length} head)
  if(NOT head STREQUAL "${TOP}/")
    list(APPEND outside "${entry}")
    continue()
  endif()
  string(SUBSTRING "${entry}" ${top_length} -1 relative)
  list(APPEND got "${relative}")
endforeach()

string(REGEX MATCH "^[0-9]+" MAJOR "${VERSION}")
file(STRINGS ${EXPECTED} lines REGEX "^[^#]")
set(expected "")
foreach(line IN LISTS lines)
  string(CONFIGURE "${line}" line @ONLY)
  list(APPEND expected "${line}")
endforeach()

list(SORT got)
list(SORT expected)
set(missing ${expected})
list(REMOVE_ITEM missing ${got})
set(extra ${got})
list(REMOVE_ITEM extra ${expected})
if(outside OR missing OR extra)
  list(JOIN missing "\n    " missing)
  list(JOIN extra "\n    " extra)
  list(JOIN outside "\n    " outside)
  message(FATAL_ERROR "${ARCHIVE} does not hold what ${EXPECTED} lists\n"
                      "  missing:\n    ${missing}\n  not expected:\n    ${extra}\n  outside ${TOP}/:\n    ${outside}")
endif()
list(LENGTH got count)
message(STATUS "${ARCHIVE}: the ${count} expected files, under ${TOP}/")
