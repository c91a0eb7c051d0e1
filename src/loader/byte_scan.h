// Byte scans for the loader's line walk: the next line end, or the next
// line end or "=". The walk spends most of its time here, so these look at
// 16 bytes at once where SSE2 is available; they never read outside
// [from, to).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvane {

inline bool IsLineEnd(char c) noexcept { return c == '\n' || c == '\r'; }

// First CR or LF in [from, to), or `to`.
inline const char* FindLineEnd(const char* from, const char* to) noexcept {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; to - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits))) return from + std::countr_zero(mask);
  }
#endif
  while (from < to && !IsLineEnd(*from)) ++from;
  return from;
}

// First CR, LF or "=" in [from, to), or `to`.
inline const char* FindLineEndOrEquals(const char* from, const char* to) noexcept {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eq = _mm_set1_epi8('=');
  for (; to - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                      _mm_cmpeq_epi8(bytes, eq));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits))) return from + std::countr_zero(mask);
  }
#endif
  while (from < to && !IsLineEnd(*from) && *from != '=') ++from;
  return from;
}

// First NUL in [from, to), or `to`. The C runtime's memchr is the fastest
// there is on Linux; Windows' msvcrt.dll looks at one byte at a time.
inline const char* FindNul(const char* from, const char* to) noexcept {
#if defined(_WIN32) && defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; to - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)))) {
      return from + std::countr_zero(mask);
    }
  }
  while (from < to && *from != 0) ++from;
  return from;
#else
  if (from == to) return to;
  const void* const nul = std::memchr(from, 0, static_cast<std::size_t>(to - from));
  return nul != nullptr ? static_cast<const char*>(nul) : to;
#endif
}

}  // namespace talvane
