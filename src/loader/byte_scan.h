// Byte classes for the loader's line walk: which bytes of a block end a
// line (CR, LF, and the NUL that ends the text) and which are "=".
//
// The walk reads the whole text once, one block at a time, and then finds
// every line end and "=" of the block from two bit masks instead of
// scanning each line again. A block is as many bytes as a size_t has bits,
// so that the masks are machine words on 32-bit builds too. With SSE2 a
// block takes a handful of 16-byte compares; without it, a plain loop does.
// Nothing here reads outside the bytes it is given.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvane {

// One bit per byte of a block, the lowest bit for its first byte.
using BlockMask = std::size_t;
inline constexpr std::size_t kBlockBytes = sizeof(BlockMask) * 8;

struct BlockClasses {
  BlockMask stops = 0;   // CR, LF, NUL
  BlockMask equals = 0;  // "="
};

// Classifies the kBlockBytes bytes at `block`.
inline BlockClasses ClassifyBlock(const char* block) noexcept {
  BlockClasses classes;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const __m128i eq = _mm_set1_epi8('=');
  for (std::size_t at = 0; at < kBlockBytes; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                       _mm_cmpeq_epi8(bytes, nul));
    // movemask gives 16 bits, as an int that is never negative.
    classes.stops |= static_cast<BlockMask>(static_cast<unsigned>(_mm_movemask_epi8(stops))) << at;
    classes.equals |= static_cast<BlockMask>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, eq))))
                      << at;
  }
#else
  for (std::size_t at = 0; at < kBlockBytes; ++at) {
    const char c = block[at];
    classes.stops |= static_cast<BlockMask>(c == '\r' || c == '\n' || c == '\0') << at;
    classes.equals |= static_cast<BlockMask>(c == '=') << at;
  }
#endif
  return classes;
}

// Classifies the last `size` (< kBlockBytes) bytes of a text, at `block`:
// they are copied into a block padded with spaces, which are neither.
inline BlockClasses ClassifyTail(const char* block, std::size_t size) noexcept {
  char padded[kBlockBytes];
  std::memset(padded, ' ', kBlockBytes);
  if (size != 0) std::memcpy(padded, block, size);
  return ClassifyBlock(padded);
}

}  // namespace talvane
