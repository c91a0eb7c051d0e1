# One GoogleTest program, built and registered the one way the suite does it:
#
#   talvane_add_gtest(NAME
#     SOURCES file...            the test sources
#     [LIBS target...]           besides GTest::gtest_main (talvane, talvane_core, ...)
#     [INCLUDES folder...]       private include folders
#     [DEFINITIONS name=value...]
#     [LINK_OPTIONS option...]
#     [TEST_PREFIX prefix]       put before each discovered test's name
#     [PROPERTIES name value...] for every discovered test (TIMEOUT, LABELS)
#   )
#
# The program gets Talvane's warnings, and its tests are listed at build
# time (gtest_discover_tests) with a discovery timeout long enough for a
# first run under Wine, which makes its prefix first.
include(GoogleTest)
function(talvane_add_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX"
                        "SOURCES;LIBS;INCLUDES;DEFINITIONS;LINK_OPTIONS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "talvane_add_gtest(${name}): SOURCES needed; not understood: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_compile_features(${name} PRIVATE cxx_std_20)
  target_include_directories(${name} PRIVATE ${arg_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main)
  target_link_options(${name} PRIVATE ${arg_LINK_OPTIONS})
  talvane_set_warnings(${name})
  set(discover DISCOVERY_TIMEOUT 60)
  if(arg_TEST_PREFIX)
    list(APPEND discover TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  if(arg_PROPERTIES)
    list(APPEND discover PROPERTIES ${arg_PROPERTIES})
  endif()
  gtest_discover_tests(${name} ${discover})
endfunction()
