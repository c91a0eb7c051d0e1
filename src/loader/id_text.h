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

// The usual id text, a few plain digits, read a machine word at a time
// rather than a byte at a time: up to 8 digits, as one word on 64-bit
// builds and as two on 32-bit ones (the leading digits, then the last 4;
// a 64-bit word costs more than that there). Gives the same value as
// ParseIdText, or nothing for any other text, which ParseIdText then
// reads. The caller vouches that kShortDigitsRead bytes from text.data()
// may be read; those after the text are ignored.
inline constexpr std::size_t kShortDigitsRead = sizeof(std::size_t);
inline constexpr std::size_t kShortDigitsMax = 8;

// The value of the `size` (1 to a word's bytes) digits at `digits`, read
// as one word, or nothing if they are not all digits.
inline std::optional<std::uint32_t> WordOfDigits(const char* digits, std::size_t size) noexcept {
  using Word = std::size_t;
  constexpr Word kOnes = ~Word{0} / 255;  // 0x0101...
  Word word;
  std::memcpy(&word, digits, sizeof(Word));
  // Digits become 0 to 9 in their bytes; the shift drops the bytes after
  // the text and leaves leading zeros in their place.
  word = (word ^ (kOnes * 0x30)) << (8 * (sizeof(Word) - size));
  // A byte above 9 either has its top bit set or sets it when 0x76 is
  // added (carries come only out of bytes that are flagged already).
  if (((word + kOnes * 0x76) | word) & (kOnes * 0x80)) return std::nullopt;
  // Fold neighbouring digits together, pairs, then fours (then eights);
  // the lowest byte holds the first, most significant, digit.
  word = (word * 10 + (word >> 8)) & (~Word{0} / 0xFFFF * 0xFF);
  word = (word * 100 + (word >> 16)) & (~Word{0} / 0xFFFFFFFF * 0xFFFF);
  if constexpr (sizeof(Word) == 8) word = (word * 10000 + (word >> 32)) & 0xFFFFFFFF;
  return static_cast<std::uint32_t>(word);
}

inline std::optional<std::uint32_t> ParseShortDigits(std::string_view text) noexcept {
  constexpr std::size_t kWord = sizeof(std::size_t);
  static_assert(kWord == 4 || kWord == 8);
  if constexpr (std::endian::native != std::endian::little) return std::nullopt;
  if (text.empty() || text.size() > kShortDigitsMax) return std::nullopt;
  if (text.size() <= kWord) return WordOfDigits(text.data(), text.size());
  // 32-bit words, 5 to 8 digits: both reads lie within the text.
  const std::size_t lead = text.size() - 4;
  const std::optional<std::uint32_t> high = WordOfDigits(text.data(), lead);
  const std::optional<std::uint32_t> low = WordOfDigits(text.data() + lead, 4);
  if (!high || !low) return std::nullopt;
  return *high * 10000u + *low;
}

}  // namespace talvane
