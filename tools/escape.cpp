#include "escape.h"

namespace talvane_cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The escape for `c`, or an empty view when it stands for itself. `spare`
// holds escapes made up on the spot.
std::string_view EscapeOf(unsigned char c, Escaping escaping, char (&spare)[6]) {
  switch (c) {
    case '\\': return "\\\\";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\'':
      return escaping == Escaping::kSingleQuoted ? "\\'" : "";
    case '"':
      return escaping == Escaping::kDoubleQuoted || escaping == Escaping::kJson ? "\\\"" : "";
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

}  // namespace

void WriteEscaped(Output& out, std::string_view bytes, Escaping escaping) {
  char spare[6];
  std::size_t plain_from = 0;  // runs of bytes that stand for themselves go out in one piece
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::string_view escape = EscapeOf(static_cast<unsigned char>(bytes[i]), escaping, spare);
    if (escape.empty()) continue;
    out.Write(bytes.substr(plain_from, i - plain_from));
    out.Write(escape);
    plain_from = i + 1;
  }
  out.Write(bytes.substr(plain_from));
}

}  // namespace talvane_cli
