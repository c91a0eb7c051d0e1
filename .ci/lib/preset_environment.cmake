# Prints, as shell `export` lines, the environment that a test preset of
# CMakePresets.json sets, so that a CI script running programs outside
# CTest gives them the very same settings:
#   eval "$(cmake -DPRESET=sanitizer-options -P .ci/lib/preset_environment.cmake)"
cmake_minimum_required(VERSION 3.25)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../../CMakePresets.json presets)
string(JSON count LENGTH "${presets}" testPresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" testPresets ${i} name)
  if(NOT name STREQUAL PRESET)
    continue()
  endif()
  string(JSON variables LENGTH "${presets}" testPresets ${i} environment)
  math(EXPR last_variable "${variables} - 1")
  foreach(j RANGE ${last_variable})
    string(JSON key MEMBER "${presets}" testPresets ${i} environment ${j})
    string(JSON value GET "${presets}" testPresets ${i} environment ${key})
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "export ${key}='${value}'")
  endforeach()
  return()
endforeach()
message(FATAL_ERROR "no test preset '${PRESET}' in CMakePresets.json")
