// The floor's line count: line feeds counted 16 bytes at a time with SSE2
// compares, the per-byte counters summed every 255 blocks. The same code
// serves the Linux benchmark and the Windows one, so that each target's
// floor is the same work. (memchr in a loop is no floor: msvcrt's looks at
// one byte at a time and costs as much as the read.)
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvane_bench {

// Line feeds in [p, end).
inline long long CountLineFeeds(const char* p, const char* const end) {
  long long lines = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    // Each byte counter takes at most 255 matches before it is summed.
    __m128i counts = _mm_setzero_si128();
    for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    lines += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
#endif
  for (; p < end; ++p) lines += *p == '\n' ? 1 : 0;
  return lines;
}

}  // namespace talvane_bench
