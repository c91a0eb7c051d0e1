// The text store's promise to its readers, and the scan it allows.
//
// Texts lie back to back in the store, each ended by a NUL, and the store
// ends in kTextPadding zero bytes after the last NUL. So a reader may load
// the 16 bytes from any byte of a text or its NUL on: they never reach past
// the padding. That is what lets a lookup find a text's length 16 bytes at
// a time without a call, on Windows too, where msvcrt's memchr looks at one
// byte at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvane {

inline constexpr std::size_t kTextPadding = 16;

// The length of the NUL-terminated `text` in the store, or `limit` if it
// is longer; reads 16 bytes at a time from `text` on, and none past the
// 16 that hold the NUL or byte `limit`.
inline std::size_t StoredTextLength(const char* text, std::size_t limit) noexcept {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t at = 0;; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)))) {
      const std::size_t length = at + static_cast<std::size_t>(std::countr_zero(mask));
      return length < limit ? length : limit;
    }
    if (at + 16 >= limit) return limit;
  }
#else
  const void* const nul = std::memchr(text, '\0', limit);
  return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : limit;
#endif
}

}  // namespace talvane
