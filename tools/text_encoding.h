// Files in an encoding that the format cannot read: UTF-16, as some
// Windows editors save "Unicode" text. Every other byte of its ASCII
// characters is NUL, and a NUL ends the text, so such a file loads as
// (nearly) nothing. Saying so beats a warning about a NUL byte.
#pragma once

#include <optional>
#include <string_view>

#include "output.h"

namespace talvane_cli {

enum class Utf16 { kLittleEndian, kBigEndian };

// UTF-16 by its byte-order mark (FF FE, FE FF), or by ASCII characters
// each with a NUL byte beside it at the file's start.
inline std::optional<Utf16> DetectUtf16(std::string_view file) noexcept {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
  if (file.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return Utf16::kLittleEndian;
  if (file.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return Utf16::kBigEndian;
  if (file.size() < 4) return std::nullopt;
  const auto ascii = [](unsigned char c) { return c >= 0x01 && c < 0x80; };
  if (ascii(at(0)) && at(1) == 0 && ascii(at(2)) && at(3) == 0) return Utf16::kLittleEndian;
  if (at(0) == 0 && ascii(at(1)) && at(2) == 0 && ascii(at(3))) return Utf16::kBigEndian;
  return std::nullopt;
}

inline void WriteUtf16Advice(Output& out, Utf16 encoding) {
  out << "the file is UTF-16 (" << (encoding == Utf16::kLittleEndian ? "little" : "big")
      << "-endian), which Talvane does not read: it takes bytes, and the first NUL byte ends the text; "
         "save the file as UTF-8 without a byte-order mark (or as ANSI, in the program's code page)";
}

}  // namespace talvane_cli
