// rand_s is msvcrt.dll's own: it draws from the system's random source
// without the DLL importing anything beyond KERNEL32 and msvcrt.
#define _CRT_RAND_S
#include <stdlib.h>

#include <windows.h>

#include "table/hash_key.h"

namespace talvane {

namespace {

bool RandomWord(std::uint64_t* word) noexcept {
  unsigned int low = 0;
  unsigned int high = 0;
  if (rand_s(&low) != 0 || rand_s(&high) != 0) return false;
  *word = (std::uint64_t{high} << 32) | low;
  return true;
}

}  // namespace

HashKey NewHashKey() noexcept {
  HashKey key;
  if (RandomWord(&key.k0) && RandomWord(&key.k1)) return key;
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  key.k0 = MomentEntropy() ^ MixBits(static_cast<std::uint64_t>(counter.QuadPart));
  key.k1 = MixBits(key.k0 ^ (std::uint64_t{GetCurrentProcessId()} << 32 | GetCurrentThreadId()));
  return key;
}

}  // namespace talvane
