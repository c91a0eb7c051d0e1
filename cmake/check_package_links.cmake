# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS,
# TalvanePackage.cmake): every relative link of every Markdown document in
# them must resolve inside its package, or the package step fails
# (cmake/check_links.py; the .deb files are checked together, each with
# those it depends on). Without Python 3 the check is left out, and says so.
find_program(TALVANE_PYTHON3 python3)
if(NOT TALVANE_PYTHON3)
  message(STATUS "Talvane: no python3, so the links of the packaged documents are not checked")
  return()
endif()
execute_process(COMMAND ${TALVANE_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_links.py ${CPACK_PACKAGE_FILES}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the packaged documents have links that do not resolve (above)")
endif()
