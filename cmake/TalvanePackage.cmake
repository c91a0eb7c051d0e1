# The `package` target (CPack): what a release ships, made from the install
# rules, so that a package holds exactly what `cmake --install` puts down.
#
#   Windows builds  Talvane-<version>-win32.zip or Talvane-<version>-win64.zip,
#                   one top folder Talvane-<version>-win32/ (or -win64/) with
#                   bin/, lib/, include/, talvane.def and share/doc/Talvane/
#   native          Talvane-<version>-Linux.tar.gz with the same folders, and,
#                   where dpkg-deb is at hand, a .deb for /usr
#
# CI lists each archive against the expected contents
# (cmake/check_package.cmake).
if(NOT TALVANE_INSTALL OR NOT TALVANE_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_PACKAGE_NAME Talvane)
set(CPACK_PACKAGE_VENDOR Talvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Talvane developers <talvane@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)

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
  set(CPACK_GENERATOR TGZ)
  find_program(TALVANE_DPKG_DEB dpkg-deb)
  if(TALVANE_DPKG_DEB)
    list(APPEND CPACK_GENERATOR DEB)
  endif()
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
# Release binaries without their symbols (the DLL is stripped already).
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

# The .deb: one package with the library, the tool, the header and the
# CMake and pkg-config files. Named after the library in lower case, with
# the shlibs entry that other packages' dependencies are computed from
# (libtalvane.so.1, the library's SONAME).
set(CPACK_DEBIAN_PACKAGE_NAME talvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
find_program(TALVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TALVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# The archives hold the tree from its top; the .deb installs it under /usr
# (CPack's default for DEB).

include(CPack)
