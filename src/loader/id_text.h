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

#include <cstdint>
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

}  // namespace talvane
