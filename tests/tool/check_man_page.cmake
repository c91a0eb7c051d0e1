# Renders talvane.1 with groff's warnings on: cmake -DPAGE=... -P check_man_page.cmake
cmake_minimum_required(VERSION 3.25)
find_program(GROFF groff)
if(NOT GROFF)
  message("SKIP: no groff to render the man page")
  return()
endif()
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
  ERROR_VARIABLE warnings RESULT_VARIABLE failed)
file(READ ${PAGE} page)
if(failed OR NOT warnings STREQUAL "" OR NOT page MATCHES "^\\.TH TALVANE 1 .*\\.SH SYNOPSIS.*talvane compare")
  message(FATAL_ERROR "talvane.1 does not render cleanly:\n${warnings}")
endif()
