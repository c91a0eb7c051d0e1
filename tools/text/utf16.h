// Files in an encoding that the format cannot read: UTF-16, as some
// Windows editors save "Unicode" text. Every other byte of its ASCII
// characters is NUL, and a NUL ends the text, so such a file loads as
// (nearly) nothing. Saying so beats a warning about a NUL byte.
#pragma once

#include <optional>
#include <string_view>

#include "report/output.h"
#include "text/bom.h"

namespace talvane_cli {

enum class Utf16 { kLittleEndian, kBigEndian };

// UTF-16 as the library reads it: a file whose first NUL byte is where
// UTF-16 has one and comes so early that nothing before it is read but
// (part of) its first line, so that it loads as nothing. That is, after
// its byte-order mark (FF FE, FE FF) or at its very start (ASCII
// characters each with a NUL beside it), the NUL half of a character,
// before any line end but the one that NUL belongs to. A file that starts
// with FF FE and has no such NUL is no UTF-16 to the library: it reads its
// lines, the first with those two bytes in front.
inline std::optional<Utf16> DetectUtf16(std::string_view file) noexcept {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
  std::optional<Utf16> encoding;
  if (file.starts_with(kUtf16LittleEndianMark)) {
    encoding = Utf16::kLittleEndian;
  } else if (file.starts_with(kUtf16BigEndianMark)) {
    encoding = Utf16::kBigEndian;
  } else if (file.size() >= 4) {
    const auto ascii = [](unsigned char c) { return c >= 0x01 && c < 0x80; };
    if (ascii(at(0)) && at(1) == 0 && ascii(at(2)) && at(3) == 0) return Utf16::kLittleEndian;
    if (at(0) == 0 && ascii(at(1)) && at(2) == 0 && ascii(at(3))) return Utf16::kBigEndian;
    return std::nullopt;
  } else {
    return std::nullopt;
  }
  const std::size_t nul = file.find('\0');
  if (nul == std::string_view::npos) return std::nullopt;
  // Little-endian: the high byte of a character, at an odd offset; big-
  // endian: at an even one.
  if ((nul % 2 == 1) != (*encoding == Utf16::kLittleEndian)) return std::nullopt;
  std::string_view read = file.substr(0, nul);
  // The line end of the first line, in little-endian, whose NUL follows it.
  if (!read.empty() && (read.back() == '\n' || read.back() == '\r')) read.remove_suffix(1);
  if (read.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  return encoding;
}

inline void WriteUtf16Advice(Output& out, Utf16 encoding) {
  out << "the file is UTF-16 (" << (encoding == Utf16::kLittleEndian ? "little" : "big")
      << "-endian), which Talvane does not read: it takes bytes, and the first NUL byte ends the text; "
         "save the file as UTF-8 without a byte-order mark (or as ANSI, in the program's code page)";
}

}  // namespace talvane_cli
