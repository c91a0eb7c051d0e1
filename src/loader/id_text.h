// How an entry line's id text becomes an id.
//
// The id text runs from the line's first non-space byte up to its first
// "=". It is read the way C's atoi reads on a 32-bit int, and the result
// is taken by its bit pattern:
//   1. skip white space: space, tab, LF, VT, FF, CR;
//   2. take one optional "+" or "-";
//   3. take decimal digits up to the first byte that is not one, each
//      multiplying by 10 and adding itself, wrapping modulo 2^32;
//   4. no digits give 0; "-" negates, modulo 2^32.
// So "12" is 12, " 12 apples" is 12, "007" is 7, "abc" and "" are 0, and
// "-1" is 4294967295. The whole text is read, however long.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace talvane {

constexpr bool IsIdSpace(unsigned char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr std::uint32_t ParseIdText(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && IsIdSpace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const auto digit = static_cast<unsigned char>(text[i] - '0');
    if (digit > 9) break;
    value = value * 10u + digit;
  }
  return negative ? 0u - value : value;
}

// The usual id text, 1 to 8 plain digits, read as one 8-byte word rather
// than a byte at a time: the same value ParseIdText gives, or nothing for
// any other text (which ParseIdText then reads). The caller vouches that
// the 8 bytes from text.data() may be read; those after the text are
// ignored. Big-endian builds always get nothing.
inline std::optional<std::uint32_t> ParseShortDigits(std::string_view text) noexcept {
  if constexpr (std::endian::native != std::endian::little) return std::nullopt;
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint64_t word;
  std::memcpy(&word, text.data(), 8);
  // Digits become 0 to 9 in their bytes; the shift drops the bytes after
  // the text and leaves leading zeros in their place.
  word = (word ^ 0x3030303030303030u) << (8 * (8 - text.size()));
  // A byte above 9 either has its top bit set or sets it when 0x76 is
  // added (carries come only out of bytes that are flagged already).
  if (((word + 0x7676767676767676u) | word) & 0x8080808080808080u) return std::nullopt;
  // Fold neighbouring digits together: pairs, then fours, then all eight;
  // the lowest byte holds the first (most significant) digit.
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
  word = (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(word);
}

}  // namespace talvane
