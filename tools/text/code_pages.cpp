/*
 * Resolves the name of an encoding to an entry of the code page table, or tells that it means
 * UTF-8. Names are compared in ASCII upper case, and their usual spellings are first reduced to a
 * table name or a page number. ResourceEncoding::Open asks NamesUtf8 first and FindCodePage only
 * after it says no.
 */
#include "text/code_pages.h"

#include <string>

#include "text/ascii.h"

namespace talvane_cli {
namespace {

std::string Upper(std::string_view name) { return ToAsciiUpper(name); }

// The number of "1252", "CP1252" or "WINDOWS-1252", or 0.
unsigned NumberOf(std::string_view upper) {
  if (upper.substr(0, 2) == "CP") {
    upper.remove_prefix(2);
  } else if (upper.substr(0, 8) == "WINDOWS-") {
    upper.remove_prefix(8);
  }
  // Five digits are enough for 65001 and cannot overflow the sum; 0 means that the name holds no
  // number.
  if (upper.empty() || upper.size() > 5) return 0;
  unsigned value = 0;
  for (const char c : upper) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace

bool CodePage::IsLeadByte(unsigned char byte) const noexcept {
  if (single_byte()) return false;
  // In 932 the bytes 0xA0 to 0xDF lead nothing: half-width katakana take one byte each.
  if (number == 932) return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  return byte >= 0x81 && byte <= 0xFE;
}

const CodePage* FindCodePage(std::string_view name) {
  std::string upper = Upper(name);
  for (const char* spelling : {"ISO8859-", "ISO_8859-"}) {
    const std::string_view prefix(spelling);
    if (upper.compare(0, prefix.size(), prefix) == 0) upper = "ISO-8859-" + upper.substr(prefix.size());
  }
  struct Alias {
    const char* name;
    unsigned number;
  };
  static constexpr Alias kAliases[] = {
      {"SHIFT_JIS", 932}, {"SHIFT-JIS", 932}, {"SJIS", 932},     {"MS932", 932},  {"WINDOWS-31J", 932},
      {"GBK", 936},       {"GB2312", 936},    {"BIG5", 950},     {"EUC-KR", 949}, {"UHC", 949},
      {"LATIN1", 28591},  {"ASCII", 20127},   {"MS-ANSI", 1252},
  };
  unsigned number = NumberOf(upper);
  // "windows-31j" needs its alias: NumberOf strips "WINDOWS-", meets the J and gives 0, then the
  // alias sets 932.
  for (const Alias& alias : kAliases) {
    if (upper == alias.name) number = alias.number;
  }
  for (std::size_t i = 0; i < kCodePageCount; ++i) {
    const CodePage& page = kCodePages[i];
    if (upper == page.name || number == page.number) return &page;
  }
  return nullptr;
}

bool NamesUtf8(std::string_view name) {
  const std::string upper = Upper(name);
  return upper == "UTF-8" || upper == "UTF8" || NumberOf(upper) == 65001;
}

}  // namespace talvane_cli
