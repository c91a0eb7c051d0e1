// The copy rule for texts handed to the host: as much of the text as fits
// in front of a NUL terminator, and not one byte more.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace talvane {

// Writes min(text.size(), capacity - 1) bytes of `text` and a NUL into
// `buffer`; nothing when buffer is null or capacity is 0.
inline void CopyText(std::string_view text, char* buffer, std::uint32_t capacity) noexcept {
  if (buffer == nullptr || capacity == 0) return;
  const std::size_t n = text.size() < capacity ? text.size() : capacity - 1u;
  if (n != 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The same for a NUL-terminated text, read no further than what fits, so a
// long default costs no more than a short one.
inline void CopyCString(const char* text, char* buffer, std::uint32_t capacity) noexcept {
  if (buffer == nullptr || capacity == 0) return;
  std::uint32_t n = 0;
  for (; n + 1 < capacity && text[n] != '\0'; ++n) buffer[n] = text[n];
  buffer[n] = '\0';
}

}  // namespace talvane
