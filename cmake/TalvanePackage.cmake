# The `package` target (CPack): what a release ships, made from the install
# rules, so that a package holds exactly what `cmake --install` puts down.
#
#   Windows builds   Talvane-<version>-win32.zip or Talvane-<version>-win64.zip,
#                    one top folder Talvane-<version>-win32/ (or -win64/) with
#                    README.md, LICENSE, talvane.def, bin/, lib/, include/, doc/
#                    and examples/ (TalvaneInstall.cmake), and the Python wheel
#                    of the DLL's platform in bindings/python/ (below)
#   Debian layout    (the prefix /usr on Debian, as the release preset
#                    configures) three .deb packages, one a component:
#                      libtalvane1     Talvane_Runtime: libtalvane.so.1
#                      libtalvane-dev  Talvane_Development: header, libtalvane.so,
#                                      CMake and pkg-config files
#                      talvane-tools   Talvane_Tool: the tool and its man page
#   other native     Talvane-<version>-Linux.tar.gz, the installed tree under
#                    one top folder
#
# CI lists each package against the expected contents (cmake/check_package.cmake,
# tests/consumer/package/) and runs lintian over the .deb files
# (.ci/steps/consumer.sh). cpack itself checks that every relative link of
# every document in a package resolves there (cmake/check_package_links.cmake).
#
# lintian (lintian --tag-display-limit 0 *.deb) finds no error in the .deb
# files, and one warning, which stays:
#   W  initial-upload-closes-no-bugs: the one changelog.Debian entry closes
#      no "intent to package" bug. These are upstream's packages, not an
#      upload to Debian's archive, which lintian's own text says may ignore
#      it; a distributor who uploads writes their own changelog.
# and, below warnings:
#   I  no-symbols-control-file: the shlibs file gives dependent packages
#      their dependency on libtalvane1; a symbols file would add, for each
#      function, the version that brought it, and all three came in 1.0.
#   I  hardening-no-bindnow, hardening-no-fortify-functions,
#      binary-has-unneeded-section: the build takes the compiler's flags as
#      given; a distributor's build passes Debian's (dpkg-buildflags) in
#      CFLAGS, CXXFLAGS and LDFLAGS.
# CI (.ci/steps/consumer.sh) fails on any error or any other warning.
# CPack 3.25 writes no Multi-Arch field.
# The libraries' dependencies come from dpkg-shlibdeps. libtalvane.so.1
# needs only the C library: it has the C++ runtime linked in
# (TALVANE_STATIC_CXX_RUNTIME, src/CMakeLists.txt). libtalvane1 has no
# maintainer scripts: a triggers file (cmake/debian/triggers) runs ldconfig.
if(NOT TALVANE_INSTALL OR NOT TALVANE_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_PACKAGE_NAME Talvane)
set(CPACK_PACKAGE_VENDOR "The Talvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Release binaries without their symbol tables (the DLL's debug information
# is in Talvane.dll.debug).
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/TalvaneCPackOptions.cmake)
# Every package made, checked for links in its documents that lead nowhere.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/check_package_links.cmake)

if(WIN32)
  # The pointer size names the package: a 64-bit process cannot load the
  # 32-bit DLL, nor the other way round.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
  find_program(TALVANE_DPKG_DEB dpkg-deb)
  find_program(TALVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(TALVANE_DEBIAN_LAYOUT AND TALVANE_DPKG_DEB AND TALVANE_DPKG_SHLIBDEPS)
    set(CPACK_GENERATOR DEB)
  elseif(TALVANE_DEBIAN_LAYOUT)
    message(STATUS "Talvane: no dpkg-deb or dpkg-shlibdeps (Debian: dpkg-dev), so no .deb packages")
    set(CPACK_GENERATOR TGZ)
  else()
    set(CPACK_GENERATOR TGZ)
  endif()
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})

# The zips' Python wheel: the talvane package with this DLL inside, made by
# bindings/python/talvane_build.py (standard library only), which tags it
# for the platform the DLL is built for; in the zip's bindings/python/.
if(WIN32)
  find_program(TALVANE_PYTHON NAMES python3 python DOC "Python 3, which makes the zip's Python wheel")
  file(STRINGS ${PROJECT_SOURCE_DIR}/bindings/python/talvane/__init__.py talvane_python_version
       REGEX "^__version__ = " LIMIT_COUNT 1)
  if(NOT talvane_python_version STREQUAL "__version__ = \"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "bindings/python/talvane/__init__.py says ${talvane_python_version}, not ${PROJECT_VERSION}")
  endif()
  if(TALVANE_PYTHON)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(talvane_wheel_platform win_amd64)
    else()
      set(talvane_wheel_platform win32)
    endif()
    set(talvane_wheel ${PROJECT_BINARY_DIR}/python/talvane-${PROJECT_VERSION}-py3-none-${talvane_wheel_platform}.whl)
    set(talvane_python_source ${PROJECT_SOURCE_DIR}/bindings/python)
    # The DLL as built: stripped already, its debug information in Talvane.dll.debug (src/CMakeLists.txt).
    add_custom_command(OUTPUT ${talvane_wheel}
      COMMAND ${TALVANE_PYTHON} ${talvane_python_source}/talvane_build.py --no-sdist
              --out ${PROJECT_BINARY_DIR}/python $<TARGET_FILE:talvane>
      DEPENDS talvane ${talvane_python_source}/talvane_build.py ${talvane_python_source}/talvane/__init__.py
              ${talvane_python_source}/talvane/py.typed ${talvane_python_source}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
      COMMENT "Making the Python wheel talvane-${PROJECT_VERSION}-py3-none-${talvane_wheel_platform}.whl"
      VERBATIM)
    add_custom_target(talvane_python_wheel ALL DEPENDS ${talvane_wheel})
    install(FILES ${talvane_wheel} DESTINATION bindings/python COMPONENT Talvane_Development)
  else()
    message(WARNING "Talvane: no python3, so the zip carries no Python wheel")
  endif()
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Talvane_Runtime Talvane_Development)
  if(TARGET talvane_cli)
    list(APPEND CPACK_COMPONENTS_ALL Talvane_Tool)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SOURCE talvane)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${TALVANE_DEBIAN_REVISION})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALVANE_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The shlibs entry from which other packages' dependencies are computed:
  # libtalvane 1 libtalvane1 (>= VERSION).
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

  # The first line is the synopsis; CPack indents the rest and marks the
  # empty lines as Debian's control files want them.
  set(about "Talvane loads one plain-text resource file of [Section] headers and
id=text entries, and gives a host program the text filed under a section
and a number, through three C functions: InitTalvane, GetResourceString
and ReleaseTalvane. Lookups are safe from many threads at once, and no
error or exception crosses the C interface.")

  set(CPACK_DEBIAN_TALVANE_RUNTIME_PACKAGE_NAME ${TALVANE_DEBIAN_RUNTIME_PACKAGE})
  set(CPACK_DEBIAN_TALVANE_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_TALVANE_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_DEBIAN_TALVANE_RUNTIME_DESCRIPTION "numbered texts from a plain-text resource file
${about}

This package holds the shared library.")

  set(CPACK_DEBIAN_TALVANE_DEVELOPMENT_PACKAGE_NAME ${TALVANE_DEBIAN_DEVELOPMENT_PACKAGE})
  set(CPACK_DEBIAN_TALVANE_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_TALVANE_DEVELOPMENT_PACKAGE_DEPENDS
      "${TALVANE_DEBIAN_RUNTIME_PACKAGE} (= ${TALVANE_DEBIAN_VERSION})")
  set(CPACK_DEBIAN_TALVANE_DEVELOPMENT_DESCRIPTION "numbered texts from a resource file (development files)
${about}

This package holds what a host builds against: the C header, the CMake
package (find_package(Talvane 1.0) gives Talvane::talvane) and the
pkg-config file, and the guide for hosts that move from the Windows
profile API.")

  set(CPACK_DEBIAN_TALVANE_TOOL_PACKAGE_NAME ${TALVANE_DEBIAN_TOOL_PACKAGE})
  set(CPACK_DEBIAN_TALVANE_TOOL_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_TALVANE_TOOL_DESCRIPTION "look up, list, check and compare Talvane resource files
${about}

This package holds the command-line tool talvane, which reads resource
files with the library's own loader: it prints a text as a host would get
it, lists every entry, reports lines whose text a host would probably not
get, and compares translations with their base file. It also holds the
guide to the file format.")
  unset(about)
endif()

# Read by cpack for each generator: the .deb files take their one-line
# summaries from the components' descriptions, not the project's, and
# CPack's Debian module through the wrapper in cmake/debian/cpack/.
# The archives (.zip, .tar.gz) may be unpacked anywhere: their install
# is told so (TALVANE_RELOCATABLE_INSTALL), and the man page then names the
# format guide's place under the top folder, talvane.pc its own place.
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "
if(CPACK_GENERATOR STREQUAL \"DEB\")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY \"\${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}\")
  list(PREPEND CMAKE_MODULE_PATH \"${PROJECT_SOURCE_DIR}/cmake/debian/cpack\")
else()
  set(CPACK_CUSTOM_INSTALL_VARIABLES TALVANE_RELOCATABLE_INSTALL=ON)
endif()
")

include(CPack)
