# TALVANE_CHECKS: the library's documented preconditions checked at run time
# (src/base/checks.h), a failed one aborting with a message. AUTO turns them
# on for Debug builds and for the sanitizer and fuzzing builds, never for a
# release; the coverage build turns them off, so that its branch figures
# count the code's own branches.
set(TALVANE_CHECKS AUTO CACHE STRING "Check preconditions at run time: ON, OFF, or AUTO (Debug, sanitizer and fuzz builds)")
set_property(CACHE TALVANE_CHECKS PROPERTY STRINGS ON OFF AUTO)
if(TALVANE_CHECKS STREQUAL "AUTO")
  if(TALVANE_SANITIZERS OR TALVANE_FUZZ)
    add_compile_definitions(TALVANE_CHECKS)
  else()
    add_compile_definitions($<$<CONFIG:Debug>:TALVANE_CHECKS>)
  endif()
elseif(TALVANE_CHECKS)
  add_compile_definitions(TALVANE_CHECKS)
endif()
