// What the loader's scan and the lookup take from the processor: 16-byte
// compares that give one bit per byte, and a prefetch hint.
//
// With SSE2 (every x86-64, and the i686 builds, which ask for it) a compare
// is a few instructions; elsewhere a plain loop gives the same bits. Like
// the system calls in posix/ and windows/, this is the one place that asks
// what the target is, so the format code above it reads the same on all.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvane {

// Bit i set where p[i], of the 16 bytes at p, equals one of a, b, c, d.
inline std::uint32_t MatchMask16(const char* p, char a, char b, char c, char d) noexcept {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(a)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(b))),
                   _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(d))));
  // movemask gives 16 bits, as an int that is never negative.
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
#else
  std::uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) {
    const char x = p[i];
    mask |= static_cast<std::uint32_t>(x == a || x == b || x == c || x == d) << i;
  }
  return mask;
#endif
}

// Bit i set where p[i], of the 16 bytes at p, is NUL.
inline std::uint32_t ZeroMask16(const char* p) noexcept {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
#else
  std::uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) mask |= static_cast<std::uint32_t>(p[i] == '\0') << i;
  return mask;
#endif
}

// Asks the processor to bring the cache line at p closer; no effect on
// what a program computes, and none at all where the compiler has no hint.
inline void PrefetchForRead(const void* p) noexcept {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace talvane
