// Numbers in hexadecimal as messages spell them: a byte as 0xHH (capital
// digits, as 0x8D), a code point as U+XXXX (at least four digits, no more
// than it needs: U+00E9, U+1F389), and the small digits of escapes (\xhh)
// and of hex dumps.
#pragma once

#include <cstdint>
#include <string>

namespace talvane_cli {

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

inline std::string HexByte(unsigned char byte) {
  return std::string("0x") + kUpperHexDigits[byte >> 4] + kUpperHexDigits[byte & 15];
}

inline std::string CodePointName(std::uint32_t code) {
  int shift = 12;
  while (shift < 28 && (code >> (shift + 4)) != 0) shift += 4;
  std::string name = "U+";
  for (; shift >= 0; shift -= 4) name += kUpperHexDigits[(code >> shift) & 15];
  return name;
}

}  // namespace talvane_cli
