# talvane_fuzz_xml_reader: the tool's XML reader against expat, on the same
# bytes (fuzz_xml_reader.cpp). The reader is compiled in from its source, so
# the target needs neither the tool nor the library; expat is only the
# oracle here (Debian: libexpat1-dev), and without it there is no target.
#
#   build/fuzz/bin/talvane_fuzz_xml_reader -dict=fuzz/xml_reader.dict -max_total_time=600 NEW_DIR fuzz/corpus/xml_reader
find_package(EXPAT)
if(NOT EXPAT_FOUND)
  message(WARNING "expat not found (Debian: libexpat1-dev): no talvane_fuzz_xml_reader")
  return()
endif()
add_executable(talvane_fuzz_xml_reader fuzz_xml_reader.cpp ${PROJECT_SOURCE_DIR}/tools/translation/xml_reader.cpp)
target_include_directories(talvane_fuzz_xml_reader PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(talvane_fuzz_xml_reader PRIVATE EXPAT::EXPAT)
target_compile_options(talvane_fuzz_xml_reader PRIVATE -fsanitize=fuzzer-no-link)
target_link_options(talvane_fuzz_xml_reader PRIVATE -fsanitize=fuzzer)
talvane_set_warnings(talvane_fuzz_xml_reader)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/new-xml_reader)
add_test(NAME fuzz_xml_reader_short_run
  COMMAND talvane_fuzz_xml_reader -runs=20000 -dict=${CMAKE_CURRENT_SOURCE_DIR}/xml_reader.dict -print_final_stats=1
          ${CMAKE_CURRENT_BINARY_DIR}/new-xml_reader ${CMAKE_CURRENT_SOURCE_DIR}/corpus/xml_reader)
set_tests_properties(fuzz_xml_reader_short_run PROPERTIES LABELS fuzz TIMEOUT 600)
