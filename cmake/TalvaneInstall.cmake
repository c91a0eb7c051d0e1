# Install rules: what `cmake --install` puts under the prefix, and the two
# ways a host finds it there afterwards.
#
#   include/talvane.h
#   lib/libtalvane.so -> libtalvane.so.1 -> libtalvane.so.1.0.0.1
#                                   (Windows: bin/Talvane.dll, lib/libTalvane.dll.a)
#   lib/cmake/Talvane/              find_package(Talvane 1.0) -> Talvane::talvane
#   lib/pkgconfig/talvane.pc        pkg-config --cflags --libs talvane
#   share/doc/Talvane/              LICENSE, CHANGELOG.md and the two guides
#
# Every folder comes from GNUInstallDirs. The command-line tool installs
# itself from tools/. talvane_core is linked into the shared library and is
# neither installed nor exported.
#
# On by default also when Talvane is a subproject: a host that installs its
# program needs the shared library beside it, and a host target that links
# Talvane::talvane can only be exported if Talvane's target is too.
option(TALVANE_INSTALL "Generate Talvane's install rules" ON)
if(NOT TALVANE_INSTALL)
  return()
endif()
include(CMakePackageConfigHelpers)

set(TALVANE_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Talvane)

# Runtime: what an installed program needs to run. Development: what a
# host needs to build against the library (header, namelink, import
# library, package files).
install(TARGETS talvane EXPORT TalvaneTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Talvane_Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Talvane_Runtime
          NAMELINK_COMPONENT Talvane_Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Talvane_Development
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Talvane_Development)

# The CMake package. The targets file finds the prefix from its own place,
# so the installed tree may be moved.
install(EXPORT TalvaneTargets
  NAMESPACE Talvane::
  DESTINATION ${TALVANE_CMAKE_PACKAGE_DIR}
  COMPONENT Talvane_Development)
file(WRITE ${PROJECT_BINARY_DIR}/TalvaneConfig.cmake [[
# Talvane's CMake package: find_package(Talvane 1.0) gives Talvane::talvane,
# the shared library with its include folder.
include("${CMAKE_CURRENT_LIST_DIR}/TalvaneTargets.cmake")
]])
# A 1.x host takes any 1.y with y at least what it asks for; 2.0 would be
# another interface. The version file also turns away a library built for
# another pointer size (a 32-bit DLL for a 64-bit host).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TalvaneConfigVersion.cmake
  VERSION ${Talvane_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/TalvaneConfig.cmake
    ${PROJECT_BINARY_DIR}/TalvaneConfigVersion.cmake
  DESTINATION ${TALVANE_CMAKE_PACKAGE_DIR}
  COMPONENT Talvane_Development)

# The pkg-config file. It names the prefix in full, and that is only known
# at install time (`cmake --install --prefix DIR` overrides the configured
# CMAKE_INSTALL_PREFIX), so it is written then. Relative install folders
# are given relative to ${prefix} and ${exec_prefix}, as pkg-config users expect.
function(talvane_pc_path out base folder)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "\${${base}}/${folder}" PARENT_SCOPE)
  endif()
endfunction()
talvane_pc_path(talvane_pc_LIBDIR exec_prefix "${CMAKE_INSTALL_LIBDIR}")
talvane_pc_path(talvane_pc_INCLUDEDIR prefix "${CMAKE_INSTALL_INCLUDEDIR}")
get_target_property(talvane_pc_library talvane OUTPUT_NAME)  # Talvane on Windows
if(NOT talvane_pc_library)
  set(talvane_pc_library talvane)
endif()
# The bracket arguments keep "${prefix}" as it stands for the .pc file.
install(CODE "
  set(TALVANE_PC_LIBDIR [==[${talvane_pc_LIBDIR}]==])
  set(TALVANE_PC_INCLUDEDIR [==[${talvane_pc_INCLUDEDIR}]==])
  set(TALVANE_PC_LIBRARY [==[${talvane_pc_library}]==])
  set(TALVANE_PC_DESCRIPTION [==[${Talvane_DESCRIPTION}]==])
  set(TALVANE_PC_VERSION [==[${Talvane_VERSION}]==])
  configure_file([==[${CMAKE_CURRENT_LIST_DIR}/talvane.pc.in]==] [==[${PROJECT_BINARY_DIR}/talvane.pc]==] @ONLY)
  " COMPONENT Talvane_Development)
install(FILES ${PROJECT_BINARY_DIR}/talvane.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Talvane_Development)

install(FILES
    ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    ${PROJECT_SOURCE_DIR}/docs/format.md
    ${PROJECT_SOURCE_DIR}/docs/migrating-from-profile-api.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT Talvane_Runtime)
