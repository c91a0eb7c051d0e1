# Talvane.lib: the import library in the format that Visual C++'s linker
# (and lld-link) reads, made from the same .def file that gives the DLL its
# exports, so that a host built with Visual C++ links Talvane.dll without
# making one itself. MinGW's own libTalvane.dll.a is made by the link.
#
#   talvane_add_msvc_import_library(DEF_FILE)
#     sets TALVANE_MSVC_IMPORT_LIBRARY (the .lib's path) in the caller.
#
# llvm-dlltool writes the x86 names of the cdecl functions with their one
# leading underscore, as the compiler refers to them, and imports them by
# their undecorated names, as the DLL exports them.
function(talvane_add_msvc_import_library def_file)
  find_program(TALVANE_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool
    DOC "llvm-dlltool, which makes Talvane.lib for Visual C++ hosts")
  if(NOT TALVANE_DLLTOOL AND NOT TALVANE_IS_TOP_LEVEL)
    # A MinGW host that builds Talvane as a subproject links libTalvane.dll.a.
    message(STATUS "Talvane: llvm-dlltool not found, so no Talvane.lib for Visual C++ hosts")
    return()
  elseif(NOT TALVANE_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool not found (Debian: apt-get install llvm-14): it makes "
                        "Talvane.lib for Visual C++ hosts. Pass -DTALVANE_DLLTOOL=<path>.")
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(machine i386:x86-64)
  else()
    set(machine i386)
  endif()
  if(CMAKE_ARCHIVE_OUTPUT_DIRECTORY)
    set(folder ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY})
  else()
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(library ${folder}/Talvane.lib)
  add_custom_command(OUTPUT ${library}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${TALVANE_DLLTOOL} -m ${machine} -d ${def_file} -l ${library}
    DEPENDS ${def_file}
    COMMENT "Making the Visual C++ import library Talvane.lib (${machine})"
    VERBATIM)
  add_custom_target(talvane_msvc_import_library ALL DEPENDS ${library})
  set(TALVANE_MSVC_IMPORT_LIBRARY ${library} PARENT_SCOPE)
endfunction()
