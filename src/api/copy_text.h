// The copy rule for texts handed to the host: as much of the text as fits
// in front of a NUL terminator, and not one byte more.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "table/text_store.h"

namespace talvane {

// The copy of a text from the table's store, which cannot overlap the
// host's buffer: its length is found 16 bytes at a time (table/text_store.h),
// no further than what fits.
inline void CopyStoredText(const char* text, char* buffer, std::uint32_t capacity) noexcept {
  if (buffer == nullptr || capacity == 0) return;
  const std::size_t n = StoredTextLength(text, capacity - 1u);
  if (n != 0) std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// Writes min(text.size(), capacity - 1) bytes of `text` and a NUL into
// `buffer`; nothing when buffer is null or capacity is 0.
inline void CopyText(std::string_view text, char* buffer, std::uint32_t capacity) noexcept {
  if (buffer == nullptr || capacity == 0) return;
  const std::size_t n = text.size() < capacity ? text.size() : capacity - 1u;
  if (n != 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The same for a NUL-terminated text, read no further than what fits, so a
// long default costs no more than a short one. A host may pass a default
// that shares bytes with its buffer, before or after the buffer's start, so
// the part that fits is measured before a byte is written and then moved:
// the buffer ends up as if the text had been copied elsewhere first. memchr
// stops at the first NUL, so nothing past the terminator is read either.
inline void CopyCString(const char* text, char* buffer, std::uint32_t capacity) noexcept {
  if (buffer == nullptr || capacity == 0) return;
  const std::size_t limit = capacity - 1u;
  const void* const nul = limit != 0 ? std::memchr(text, '\0', limit) : nullptr;
  const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : limit;
  if (n != 0) std::memmove(buffer, text, n);
  buffer[n] = '\0';
}

}  // namespace talvane
