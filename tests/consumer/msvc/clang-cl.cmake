# A host built the way Visual C++ builds it, on Linux: clang in MSVC mode
# (clang-cl) and lld-link, for TALVANE_MSVC_TARGET (i686-pc-windows-msvc or
# x86_64-pc-windows-msvc). There is no Windows SDK and no C runtime, so the
# compiler is not test-linked, and programs link no default libraries.
set(CMAKE_SYSTEM_NAME Windows)
if(TALVANE_MSVC_TARGET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR X86)
endif()
# clang takes MSVC's command line when called by the name clang-cl (Debian's
# clang-tools-14 has it in /usr/lib/llvm-14/bin; a link of that name to
# clang-14 serves as well).
find_program(TALVANE_CLANG_CL NAMES clang-cl PATHS /usr/lib/llvm-14/bin REQUIRED)
set(CMAKE_C_COMPILER ${TALVANE_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${TALVANE_MSVC_TARGET})
find_program(CMAKE_LINKER NAMES lld-link-14 lld-link REQUIRED)
find_program(CMAKE_MT NAMES llvm-mt-14 llvm-mt REQUIRED)
set(CMAKE_C_COMPILER_WORKS ON)
set(CMAKE_C_FLAGS_INIT "/GS- /Zl")
set(CMAKE_EXE_LINKER_FLAGS_INIT "/entry:mainCRTStartup /nodefaultlib")
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
