// Byte-order marks. The resource format does not know them: a UTF-8 one
// is three bytes of the line that it starts, a UTF-16 one two (see
// text/utf16.h for a file that really is UTF-16).
#pragma once

#include <string_view>

namespace talvane_cli {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

inline bool StartsWithUtf8ByteOrderMark(std::string_view bytes) noexcept {
  return bytes.starts_with(kUtf8ByteOrderMark);
}

inline bool StartsWithUtf16ByteOrderMark(std::string_view bytes) noexcept {
  return bytes.starts_with(kUtf16LittleEndianMark) || bytes.starts_with(kUtf16BigEndianMark);
}

// `bytes` without the UTF-8 byte-order mark it may start with.
inline std::string_view SkipUtf8ByteOrderMark(std::string_view bytes) noexcept {
  if (StartsWithUtf8ByteOrderMark(bytes)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  return bytes;
}

}  // namespace talvane_cli
