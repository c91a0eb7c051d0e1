// UTF-8: the one place that knows its byte patterns. Valid means as
// Unicode defines it: no overlong form (C0, C1, E0 80..9F, F0 80..8F), no
// surrogate (ED A0..BF), nothing past U+10FFFF (F4 90.., F5..FF), every
// sequence whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvane_cli {

// Whether `byte` continues a character (10xxxxxx) rather than starts one.
constexpr bool IsUtf8Continuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 character that starts `bytes` (1 to 4), or
// 0 when `bytes` is empty or starts with no valid character. Inline: the
// escaping of every text output asks it for each byte of 0x80 or more.
inline std::size_t Utf8CharacterLength(std::string_view bytes) noexcept {
  if (bytes.empty()) return 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF above
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsUtf8Continuation(at(i))) return 0;
  }
  return length;
}

// The character that starts `bytes` and the bytes it takes. A byte that
// starts no valid character is taken alone, as its own value.
struct Utf8Character {
  std::uint32_t code = 0;
  std::size_t length = 0;
};
Utf8Character DecodeUtf8Character(std::string_view bytes) noexcept;

// The offset of the first byte of `bytes` that belongs to no valid UTF-8
// character, or npos when there is none.
std::size_t FirstInvalidUtf8(std::string_view bytes) noexcept;

// Whether every byte of `bytes` belongs to a valid UTF-8 character.
inline bool IsValidUtf8(std::string_view bytes) noexcept { return FirstInvalidUtf8(bytes) == std::string_view::npos; }

// What a file's bytes say of its encoding.
struct Utf8Survey {
  bool multibyte = false;  // it has a valid UTF-8 character of two bytes or more
  bool invalid = false;    // it has a byte that belongs to none
};
Utf8Survey SurveyUtf8(std::string_view bytes) noexcept;

// Appends `code` (a scalar value, not a surrogate) in UTF-8.
void AppendUtf8(std::uint32_t code, std::string* out);

}  // namespace talvane_cli
