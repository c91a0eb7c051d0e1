# TALVANE_SANITIZERS: a comma list for -fsanitize= (address,undefined or
# thread), applied to everything built below, gtest included, so that the
# whole process is instrumented alike. Every finding stops the program
# (-fno-sanitize-recover=all), so a test cannot pass over one.
set(TALVANE_SANITIZERS "" CACHE STRING "Sanitizers for -fsanitize= (empty: none)")
if(TALVANE_SANITIZERS)
  add_compile_options(-fsanitize=${TALVANE_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -g)
  add_link_options(-fsanitize=${TALVANE_SANITIZERS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # A C program (the example host) that loads the C++ library needs the
    # C++ part of clang's sanitizer runtime too, and the C++ library that
    # part rests on; clang links them only for C++ programs unless asked.
    add_link_options($<$<LINK_LANGUAGE:C>:-fsanitize-link-c++-runtime> $<$<LINK_LANGUAGE:C>:-lstdc++>)
  endif()
endif()
