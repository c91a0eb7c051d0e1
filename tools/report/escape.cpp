/*
 * Turns arbitrary bytes into text that fits the surroundings the caller names, and writes it to an
 * Output. WriteEscaped does the work in one pass: it steps over valid UTF-8, picks an escape for
 * the other bytes that need one, and copies the stretches in between whole. The other writers wrap
 * it with a fixed Escaping, a length limit, quotes or JSON punctuation, except WriteHex, which
 * spells out each byte.
 */
#include "report/escape.h"

#include "text/hex.h"
#include "text/utf8.h"

namespace talvane_cli {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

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
    spare[4] = kLowerHexDigits[c >> 4];
    spare[5] = kLowerHexDigits[c & 15];
    return std::string_view(spare, 6);
  }
  spare[0] = '\\';
  spare[1] = 'x';
  spare[2] = kLowerHexDigits[c >> 4];
  spare[3] = kLowerHexDigits[c & 15];
  return std::string_view(spare, 4);
}

// The first `limit` bytes of `bytes`, fewer where a character would be
// cut in two.
std::string_view CutAtCharacter(std::string_view bytes, std::size_t limit) noexcept {
  if (bytes.size() <= limit) return bytes;
  std::size_t end = limit;
  // bytes[end] is the first byte left out. If it continues a character, the cut moves back to that
  // character's first byte: an "ö" in bytes 39 and 40 under a limit of 40 leaves 39 bytes. UTF-8
  // has at most three continuation bytes in a row, hence three steps.
  for (int back = 0; back < 3 && end > 0 && IsUtf8Continuation(static_cast<unsigned char>(bytes[end])); ++back) --end;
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
      if (const std::size_t length = Utf8CharacterLength(bytes.substr(i)); length != 0) {
        i += length;
        continue;
      }
    }
    // A byte of 0x80 or more gets here only when no valid sequence starts at it. The view may
    // point into `spare`, so it must be written before the next escape is made.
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
    const char pair[2] = {kLowerHexDigits[c >> 4], kLowerHexDigits[c & 15]};
    out.Write(std::string_view(pair, 2));
  }
}

void WriteShort(Output& out, std::string_view bytes) {
  // The limit counts bytes before escaping, so the output can be longer than kQuoteLimit.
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
