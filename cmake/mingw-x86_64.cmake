# Cross build of Talvane.dll for 64-bit Windows (x64) with MinGW-w64, tested
# under 64-bit Wine: cmake --workflow --preset windows64
# (Every x64 processor has SSE2, so no flag is needed for the loader's scans.)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALVANE_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
