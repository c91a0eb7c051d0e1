# Install rules: what `cmake --install` puts under the prefix, and the two
# ways a host finds it there afterwards.
#
#   include/talvane.h
#   lib/libtalvane.so -> libtalvane.so.1 -> libtalvane.so.1.0.0.1
#                                   (Windows: bin/Talvane.dll with its debug
#                                   information bin/Talvane.dll.debug, the import
#                                   libraries lib/libTalvane.dll.a for MinGW and
#                                   lib/Talvane.lib for Visual C++, and talvane.def)
#   lib/cmake/Talvane/              find_package(Talvane 1.0) -> Talvane::talvane
#   lib/pkgconfig/talvane.pc        pkg-config --cflags --libs talvane
#   share/doc/talvane/              README.md, LICENSE, CHANGELOG.md and the two guides
#                                   (Windows: README.md and LICENSE at the top, the
#                                   rest in doc/, the sample host in examples/, and
#                                   the C# and Pascal bindings in bindings/), their
#                                   links mended for that layout (TalvaneDocuments.cmake)
#
# Every folder comes from GNUInstallDirs; lib is lib/x86_64-linux-gnu (and
# so on) when the prefix is /usr on Debian. There, with TALVANE_DEBIAN_LAYOUT
# (on by default then), each component's documents go to the folder of its
# Debian package, share/doc/<package>, with the copyright file and
# changelog.Debian.gz that Debian asks for (cmake/debian/).
#
# Three components, so that a host can ship only what it needs
# (cmake --install B --component Talvane_Runtime):
#   Talvane_Runtime      the shared library (the DLL), its licence
#   Talvane_Development  the header, the namelink, the import libraries, the
#                        CMake and pkg-config files, the guides for hosts
#   Talvane_Tool         the talvane tool and its man page (tools/), the format guide
# The command-line tool installs itself from tools/. talvane_core is linked
# into the shared library and is neither installed nor exported.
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
if(TALVANE_MSVC_IMPORT_LIBRARY)
  install(FILES ${TALVANE_MSVC_IMPORT_LIBRARY}
    DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Talvane_Development)
endif()
if(WIN32)
  # The export list with its ordinals, for hosts that make their own import
  # library or load the functions by ordinal.
  install(FILES ${PROJECT_SOURCE_DIR}/src/talvane.def
    DESTINATION . COMPONENT Talvane_Development)
endif()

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

# A Visual C++ host links the import library in Microsoft's format, which
# a Windows build installs beside MinGW's (this file is in lib/cmake/Talvane).
get_filename_component(_talvane_msvc_implib "${CMAKE_CURRENT_LIST_DIR}/../../Talvane.lib" ABSOLUTE)
if(MSVC AND EXISTS "${_talvane_msvc_implib}")
  get_target_property(_talvane_configs Talvane::talvane IMPORTED_CONFIGURATIONS)
  foreach(_talvane_config IN LISTS _talvane_configs)
    set_property(TARGET Talvane::talvane PROPERTY IMPORTED_IMPLIB_${_talvane_config} "${_talvane_msvc_implib}")
  endforeach()
  unset(_talvane_config)
  unset(_talvane_configs)
endif()
unset(_talvane_msvc_implib)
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

# The pkg-config file. Its prefix is found from the file's own place
# (${pcfiledir}, which pkg-config and pkgconf both know), so the installed
# tree may be moved and an unpacked package works wherever it lies, as the
# CMake package does. Absolute install folders are written as they are.
function(talvane_pc_path out base folder)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "\${${base}}/${folder}" PARENT_SCOPE)
  endif()
endfunction()
talvane_pc_path(TALVANE_PC_LIBDIR exec_prefix "${CMAKE_INSTALL_LIBDIR}")
talvane_pc_path(TALVANE_PC_INCLUDEDIR prefix "${CMAKE_INSTALL_INCLUDEDIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TALVANE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH talvane_pc_up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" talvane_pc_up "${talvane_pc_up}")
  set(TALVANE_PC_PREFIX "\${pcfiledir}/${talvane_pc_up}")
endif()
get_target_property(TALVANE_PC_LIBRARY talvane OUTPUT_NAME)  # Talvane on Windows
if(NOT TALVANE_PC_LIBRARY)
  set(TALVANE_PC_LIBRARY talvane)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/talvane.pc.in ${PROJECT_BINARY_DIR}/talvane.pc @ONLY)
# Installed under /usr (a Debian package, a system's own install) the file
# names /usr, as the system's own files do, so that pkg-config knows the
# folders for the system's and passes no -I or -L for them. The choice is
# made at install time, when the prefix is known.
set(TALVANE_PC_PREFIX /usr)
configure_file(${CMAKE_CURRENT_LIST_DIR}/talvane.pc.in ${PROJECT_BINARY_DIR}/talvane-usr.pc @ONLY)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(talvane_pc_folder "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
else()
  set(talvane_pc_folder "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endif()
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" AND NOT TALVANE_RELOCATABLE_INSTALL)
    set(talvane_pc \"${PROJECT_BINARY_DIR}/talvane-usr.pc\")
  else()
    set(talvane_pc \"${PROJECT_BINARY_DIR}/talvane.pc\")
  endif()
  file(INSTALL DESTINATION \"${talvane_pc_folder}\" TYPE FILE RENAME talvane.pc FILES \"\${talvane_pc}\")"
  COMPONENT Talvane_Development)
unset(talvane_pc_folder)

# Documents. Each component's go to TALVANE_<COMPONENT>_DOCDIR: one folder
# for all, or, in the Debian layout, the folder of each component's package.
set(TALVANE_DEBIAN_RUNTIME_PACKAGE libtalvane${PROJECT_VERSION_MAJOR})
set(TALVANE_DEBIAN_DEVELOPMENT_PACKAGE libtalvane-dev)
set(TALVANE_DEBIAN_TOOL_PACKAGE talvane-tools)
# On by default where GNUInstallDirs chose the multiarch library folder
# (the prefix /usr on Debian), for Talvane's own build; a host that builds
# Talvane as a subproject keeps one documents folder unless it asks.
if(TALVANE_IS_TOP_LEVEL AND CMAKE_LIBRARY_ARCHITECTURE
   AND CMAKE_INSTALL_LIBDIR STREQUAL "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
  set(talvane_debian_default ON)
else()
  set(talvane_debian_default OFF)
endif()
option(TALVANE_DEBIAN_LAYOUT "Documents in share/doc/<Debian package>, with Debian's copyright and changelog files"
       ${talvane_debian_default})
if(TALVANE_DEBIAN_LAYOUT)
  foreach(component RUNTIME DEVELOPMENT TOOL)
    set(TALVANE_${component}_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TALVANE_DEBIAN_${component}_PACKAGE})
  endforeach()
elseif(TALVANE_IS_TOP_LEVEL)
  foreach(component RUNTIME DEVELOPMENT TOOL)
    set(TALVANE_${component}_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  endforeach()
else()
  # A host's install tree: Talvane's documents in a folder of their own,
  # beside the host's, never in the host's documents folder or at its top.
  foreach(component RUNTIME DEVELOPMENT TOOL)
    set(TALVANE_${component}_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/talvane)
  endforeach()
endif()
# The format guide goes with the tool, which reads and checks that format;
# without the tool, with the library's documents.
if(TALVANE_BUILD_TOOLS)
  set(TALVANE_FORMAT_GUIDE_COMPONENT Talvane_Tool)
  set(TALVANE_FORMAT_GUIDE_DIR ${TALVANE_TOOL_DOCDIR})
else()
  set(TALVANE_FORMAT_GUIDE_COMPONENT Talvane_Development)
  set(TALVANE_FORMAT_GUIDE_DIR ${TALVANE_DEVELOPMENT_DOCDIR})
endif()
include(TalvaneDocuments)
if(TALVANE_DEBIAN_LAYOUT)
  include(TalvaneDebian)
endif()
# Where the format guide lies under the configured prefix, for the man
# page of the build tree to name (the installed page is written at install
# time, with the prefix then given: tools/CMakeLists.txt).
if(IS_ABSOLUTE "${TALVANE_FORMAT_GUIDE_DIR}")
  set(TALVANE_FORMAT_GUIDE_PATH ${TALVANE_FORMAT_GUIDE_DIR}/format.md)
else()
  set(TALVANE_FORMAT_GUIDE_PATH ${CMAKE_INSTALL_PREFIX}/${TALVANE_FORMAT_GUIDE_DIR}/format.md)
endif()

foreach(guide docs/format.md docs/translation.md)
  talvane_document(SOURCE ${guide} DESTINATION ${TALVANE_FORMAT_GUIDE_DIR} COMPONENT ${TALVANE_FORMAT_GUIDE_COMPONENT})
endforeach()
foreach(guide docs/migrating-from-profile-api.md docs/hosts.md)
  talvane_document(SOURCE ${guide} DESTINATION ${TALVANE_DEVELOPMENT_DOCDIR} COMPONENT Talvane_Development)
endforeach()
if(TALVANE_DEBIAN_LAYOUT)
  # The licence is in each package's copyright file, the release notes are
  # changelog.gz (TalvaneDebian.cmake); the README is for developers.
  talvane_document(SOURCE README.md DESTINATION ${TALVANE_DEVELOPMENT_DOCDIR} COMPONENT Talvane_Development)
elseif(WIN32 AND TALVANE_IS_TOP_LEVEL)
  # What a Windows developer opens first, at the top of the unpacked zip.
  talvane_document(SOURCE README.md DESTINATION . COMPONENT Talvane_Runtime)
  talvane_document(SOURCE LICENSE DESTINATION . COMPONENT Talvane_Runtime)
  talvane_document(SOURCE CHANGELOG.md DESTINATION ${TALVANE_RUNTIME_DOCDIR} COMPONENT Talvane_Runtime)
  # The bindings that doc/hosts.md tells a host to add to its project, where
  # it names them.
  talvane_document(SOURCE bindings/csharp/Talvane.cs DESTINATION bindings/csharp COMPONENT Talvane_Development)
  talvane_document(SOURCE bindings/pascal/Talvane.pas DESTINATION bindings/pascal COMPONENT Talvane_Development)
else()
  foreach(document README.md LICENSE CHANGELOG.md)
    talvane_document(SOURCE ${document} DESTINATION ${TALVANE_RUNTIME_DOCDIR} COMPONENT Talvane_Runtime)
  endforeach()
endif()
talvane_install_documents()

if(WIN32)
  # The DLL's debug information (src/CMakeLists.txt), for a developer's
  # debugger.
  install(FILES $<TARGET_FILE:talvane>.debug
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Talvane_Development)
endif()
if(WIN32 AND TALVANE_IS_TOP_LEVEL)
  # The zip's sample host with its resource file and the lines that build
  # it with Visual C++ and with MinGW.
  install(FILES
      ${PROJECT_SOURCE_DIR}/examples/host.c
      ${PROJECT_SOURCE_DIR}/examples/resources.txt
      ${PROJECT_SOURCE_DIR}/examples/README.txt
    DESTINATION examples COMPONENT Talvane_Development)
endif()
