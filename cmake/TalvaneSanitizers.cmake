# TALVANE_SANITIZERS: a comma list for -fsanitize= (address,undefined or
# thread), applied to everything built below, gtest included, so that the
# whole process is instrumented alike.
set(TALVANE_SANITIZERS "" CACHE STRING "Sanitizers for -fsanitize= (empty: none)")
if(TALVANE_SANITIZERS)
  add_compile_options(-fsanitize=${TALVANE_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -g)
  add_link_options(-fsanitize=${TALVANE_SANITIZERS})
endif()
