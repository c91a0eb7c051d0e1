/*
 * Reads, checks and writes UTF-8. What counts as a valid character is decided by
 * Utf8CharacterLength alone, so the decoder, the check and the survey cannot disagree; the two
 * scans step over ASCII bytes without asking it.
 */
#include "text/utf8.h"

namespace talvane_cli {

Utf8Character DecodeUtf8Character(std::string_view bytes) noexcept {
  if (bytes.empty()) return {};
  const std::size_t length = Utf8CharacterLength(bytes);
  std::uint32_t code = static_cast<unsigned char>(bytes[0]);
  // Length 0 (an invalid start) also ends here with length 1, so a caller's loop always moves on.
  if (length <= 1) return {code, 1};
  // The mask drops the length bits of the lead byte: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  code &= length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07;
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return {code, length};
}

std::size_t FirstInvalidUtf8(std::string_view bytes) noexcept {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8CharacterLength(bytes.substr(i));
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

Utf8Survey SurveyUtf8(std::string_view bytes) noexcept {
  Utf8Survey survey;
  for (std::size_t i = 0; i < bytes.size() && !(survey.multibyte && survey.invalid);) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8CharacterLength(bytes.substr(i));
    if (length == 0) {
      survey.invalid = true;
      // Only one byte is skipped, so in E2 C3 A9 the valid C3 A9 is still seen.
      ++i;
    } else {
      survey.multibyte = true;
      i += length;
    }
  }
  return survey;
}

void AppendUtf8(std::uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    // U+20AC becomes E2 82 AC. A surrogate would also come this way and give bytes that
    // FirstInvalidUtf8 refuses.
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace talvane_cli
