// rand_s is msvcrt.dll's own: it draws from the system's random source
// without the DLL importing anything beyond KERNEL32 and msvcrt.
#define _CRT_RAND_S
#include <stdlib.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

#include "platform/random_seed.h"

namespace talvane {

bool SystemRandomBytes(unsigned char* bytes, std::size_t size) noexcept {
  while (size != 0) {
    unsigned int word = 0;
    if (rand_s(&word) != 0) return false;
    const std::size_t n = size < sizeof word ? size : sizeof word;
    std::memcpy(bytes, &word, n);
    bytes += n;
    size -= n;
  }
  return true;
}

std::uint64_t ProcessEntropy() noexcept {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return static_cast<std::uint64_t>(counter.QuadPart) ^
         (std::uint64_t{GetCurrentProcessId()} << 32 | GetCurrentThreadId());
}

}  // namespace talvane
