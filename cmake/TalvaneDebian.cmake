# What every Debian package of Talvane carries in /usr/share/doc/<package>/
# (TalvaneInstall.cmake includes this in the Debian layout):
#   copyright            machine-readable (DEP-5), from LICENSE
#   changelog.Debian.gz  one entry for this version, by the maintainer
#   changelog.gz         the release notes, CHANGELOG.md
# compressed with gzip -9n (no name or time stamp, so that two builds of one
# version give the same bytes). The packages themselves are made by
# TalvanePackage.cmake.
#
# A distributor who builds the packages names themselves as the maintainer:
#   -DTALVANE_PACKAGE_MAINTAINER="Jane Doe <jane@example.org>"
# The default is the project's own name with an address under .invalid, a
# name that is reserved for addresses that reach no one (lintian accepts it;
# an address at localhost it rejects).
set(TALVANE_PACKAGE_MAINTAINER "Talvane developers <talvane@users.noreply.github.invalid>"
  CACHE STRING "Maintainer of the Debian packages: Name <address>")
# The Debian revision: 1 for the first package of an upstream version.
set(TALVANE_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the packages (the part after the hyphen)")
set(TALVANE_DEBIAN_VERSION ${PROJECT_VERSION}-${TALVANE_DEBIAN_REVISION})

find_program(TALVANE_GZIP gzip)
if(NOT TALVANE_GZIP)
  message(FATAL_ERROR "gzip not found: the Debian layout (TALVANE_DEBIAN_LAYOUT) compresses the changelogs with it")
endif()
# talvane_gzip(SOURCE DESTINATION): gzip -9n at configure time.
function(talvane_gzip source destination)
  execute_process(COMMAND ${TALVANE_GZIP} -9nc ${source}
    OUTPUT_FILE ${destination} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The licence text, as a DEP-5 paragraph: each line indented by a space,
# an empty line written " .". LICENSE's copyright line is the Copyright
# field, so the text starts after it.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(TALVANE_DEBIAN_LICENSE_TEXT "")
set(in_text OFF)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Permission ")
    set(in_text ON)
  endif()
  if(NOT in_text)
    continue()
  endif()
  if(line STREQUAL "")
    string(APPEND TALVANE_DEBIAN_LICENSE_TEXT " .\n")
  else()
    string(APPEND TALVANE_DEBIAN_LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
string(STRIP "${TALVANE_DEBIAN_LICENSE_TEXT}" TALVANE_DEBIAN_LICENSE_TEXT)
string(PREPEND TALVANE_DEBIAN_LICENSE_TEXT " ")

# SOURCE_DATE_EPOCH, when set, fixes the date (reproducible builds).
string(TIMESTAMP TALVANE_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(folder ${PROJECT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${folder}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.Debian.in ${folder}/changelog.Debian @ONLY)
talvane_gzip(${folder}/changelog.Debian ${folder}/changelog.Debian.gz)
talvane_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${folder}/changelog.gz)

set(components Runtime Development)
if(TALVANE_FORMAT_GUIDE_COMPONENT STREQUAL "Talvane_Tool")  # the tool is built
  list(APPEND components Tool)
endif()
foreach(component IN LISTS components)
  string(TOUPPER ${component} upper)
  install(FILES ${folder}/changelog.Debian.gz DESTINATION ${TALVANE_${upper}_DOCDIR} COMPONENT Talvane_${component})
  # What a document's link to LICENSE or CHANGELOG.md finds in the package.
  talvane_document(SOURCE LICENSE FROM ${folder}/copyright RENAME copyright
    DESTINATION ${TALVANE_${upper}_DOCDIR} COMPONENT Talvane_${component})
  talvane_document(SOURCE CHANGELOG.md FROM ${folder}/changelog.gz RENAME changelog.gz
    DESTINATION ${TALVANE_${upper}_DOCDIR} COMPONENT Talvane_${component})
endforeach()
unset(folder)
unset(components)
unset(in_text)
unset(license_lines)
