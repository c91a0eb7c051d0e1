# The parts of the MinGW-w64 cross toolchains that do not depend on the
# processor. The file that includes this one sets TALVANE_MINGW_PREFIX
# (i686-w64-mingw32 or x86_64-w64-mingw32) first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: GoogleTest and the tests need std::thread and
# std::mutex, which the win32 model of GCC 12 lacks.
set(CMAKE_C_COMPILER ${TALVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVANE_MINGW_PREFIX}-windres)

# Appended, so that a host may add its own roots (an installed Talvane).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TALVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread go into each binary, so that
# Talvane.dll and the test programs import system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# CTest and test discovery run the Windows programs through this; it picks
# a 32-bit or a 64-bit Wine prefix from the program itself.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
