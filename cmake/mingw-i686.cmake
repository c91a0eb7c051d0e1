# Cross build of Talvane.dll for 32-bit Windows with MinGW-w64, tested under
# Wine: cmake --workflow --preset windows
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TALVANE_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# SSE2, for the loader's 16-byte scans: every x86 processor since 2001 has
# it, every Windows since 8 requires it, and it is what other Windows
# compilers assume by default.
set(CMAKE_C_FLAGS_INIT "-msse2")
set(CMAKE_CXX_FLAGS_INIT "-msse2")
