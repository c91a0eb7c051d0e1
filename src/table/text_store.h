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

#include "platform/cpu.h"

namespace talvane {

inline constexpr std::size_t kTextPadding = 16;

// The length of the NUL-terminated `text` in the store, or `limit` if it
// is longer; reads 16 bytes at a time from `text` on, and none past the
// 16 that hold the NUL or byte `limit`.
inline std::size_t StoredTextLength(const char* text, std::size_t limit) noexcept {
  for (std::size_t at = 0;; at += 16) {
    if (const std::uint32_t mask = ZeroMask16(text + at)) {
      const std::size_t length = at + static_cast<std::size_t>(std::countr_zero(mask));
      return length < limit ? length : limit;
    }
    if (at + 16 >= limit) return limit;
  }
}

}  // namespace talvane
