#include "report/escape.h"

namespace talvane_cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence that starts `bytes` (2 to 4), or
// 0 when it starts with no valid sequence of two bytes or more. Overlong
// forms, surrogates and values past U+10FFFF are not valid.
std::size_t MultiByteLength(std::string_view bytes) noexcept {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

// The escape for the ASCII byte `c`, or an empty view when it stands for
// itself. `spare` holds escapes made up on the spot.
std::string_view EscapeOfAscii(unsigned char c, Escaping escaping, char (&spare)[6]) {
  switch (c) {
    case '\\': return escaping == Escaping::kName ? "" : "\\\\";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\'': return escaping == Escaping::kSingleQuoted ? "\\'" : "";
    case '"': return escaping == Escaping::kDoubleQuoted || escaping == Escaping::kJson ? "\\\"" : "";
    default: break;
  }
  if (c >= 0x20 && c < 0x7F) return "";
  if (escaping == Escaping::kJson) {
    spare[0] = '\\';
    spare[1] = 'u';
    spare[2] = '0';
    spare[3] = '0';
    spare[4] = kHexDigits[c >> 4];
    spare[5] = kHexDigits[c & 15];
    return std::string_view(spare, 6);
  }
  spare[0] = '\\';
  spare[1] = 'x';
  spare[2] = kHexDigits[c >> 4];
  spare[3] = kHexDigits[c & 15];
  return std::string_view(spare, 4);
}

// The first `limit` bytes of `bytes`, fewer where a character would be
// cut in two.
std::string_view CutAtCharacter(std::string_view bytes, std::size_t limit) noexcept {
  if (bytes.size() <= limit) return bytes;
  std::size_t end = limit;
  for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80; ++back) --end;
  return bytes.substr(0, end);
}

}  // namespace

void WriteEscaped(Output& out, std::string_view bytes, Escaping escaping) {
  char spare[6];
  std::size_t plain_from = 0;  // runs of bytes that stand for themselves go out in one piece
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      if (const std::size_t length = MultiByteLength(bytes.substr(i)); length != 0) {
        i += length;
        continue;
      }
    }
    const std::string_view escape =
        c >= 0x80 ? (escaping == Escaping::kJson ? kReplacementCharacter : EscapeOfAscii(c, Escaping::kTsv, spare))
                  : EscapeOfAscii(c, escaping, spare);
    if (escape.empty()) {
      ++i;
      continue;
    }
    out.Write(bytes.substr(plain_from, i - plain_from));
    out.Write(escape);
    plain_from = ++i;
  }
  out.Write(bytes.substr(plain_from));
}

std::size_t FirstInvalidUtf8(std::string_view bytes) noexcept {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = MultiByteLength(bytes.substr(i));
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

bool IsValidUtf8(std::string_view bytes) noexcept { return FirstInvalidUtf8(bytes) == std::string_view::npos; }

Utf8Survey SurveyUtf8(std::string_view bytes) noexcept {
  Utf8Survey survey;
  for (std::size_t i = 0; i < bytes.size() && !(survey.multibyte && survey.invalid);) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = MultiByteLength(bytes.substr(i));
    if (length == 0) {
      survey.invalid = true;
      ++i;
    } else {
      survey.multibyte = true;
      i += length;
    }
  }
  return survey;
}

void WriteFileName(Output& out, std::string_view name) { WriteEscaped(out, name, Escaping::kName); }

void WriteJsonMember(Output& out, std::string_view member, std::string_view bytes) {
  out << '"' << member << "\": \"";
  WriteEscaped(out, bytes, Escaping::kJson);
  out << '"';
  if (IsValidUtf8(bytes)) return;
  out << ", \"" << member << "_hex\": \"";
  WriteHex(out, bytes);
  out << '"';
}

void WriteHex(Output& out, std::string_view bytes) {
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    const char pair[2] = {kHexDigits[c >> 4], kHexDigits[c & 15]};
    out.Write(std::string_view(pair, 2));
  }
}

void WriteShort(Output& out, std::string_view bytes) {
  const std::string_view shown = CutAtCharacter(bytes, kQuoteLimit);
  WriteEscaped(out, shown, Escaping::kSingleQuoted);
  if (shown.size() != bytes.size()) out << "...";
}

void WriteQuoted(Output& out, std::string_view bytes) {
  out << '\'';
  WriteShort(out, bytes);
  out << '\'';
}

}  // namespace talvane_cli
