// TextCodec through MultiByteToWideChar and WideCharToMultiByte, one
// character at a time, so that the offset of the first that fails is
// known. The tool asks it only for double-byte code pages (a character is
// one byte, or a lead byte and one more); UTF-8 and the single-byte code
// pages it converts itself. Decoding passes MB_ERR_INVALID_CHARS; encoding passes
// WC_NO_BEST_FIT_CHARS and checks lpUsedDefaultChar, and then decodes the
// result again: a character comes out only if it comes back unchanged, so
// no "best fit" (an A for an Ä) and no default character slips through.
#include <windows.h>

#include <cstdint>
#include <string>

#include "system/text_codec.h"
#include "text/utf8.h"

namespace talvane_cli {
namespace {

// The code page of "CP932": the tool names its code pages as its table
// does (text/code_pages.h), which resolves every other name.
UINT CodePageOf(const std::string& name) {
  if (name.size() < 3 || name.size() > 7 || name.compare(0, 2, "CP") != 0) return 0;
  UINT value = 0;
  for (std::size_t i = 2; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    value = value * 10 + static_cast<UINT>(name[i] - '0');
  }
  return value;
}

void AppendUtf16AsUtf8(const WCHAR* units, int count, std::string* out) {
  for (int i = 0; i < count; ++i) {
    std::uint32_t code = units[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    }
    AppendUtf8(code, out);
  }
}

class WindowsCodec final : public TextCodec {
 public:
  WindowsCodec(UINT code_page, UINT max_char_size) : code_page_(code_page), max_char_size_(max_char_size) {}

  std::optional<std::size_t> Decode(std::string_view bytes, std::string* utf8) override {
    std::size_t at = 0;
    while (at < bytes.size()) {
      // One character: a byte, or a lead byte and what follows it.
      std::size_t length = 1;
      if (max_char_size_ > 1 && IsDBCSLeadByteEx(code_page_, static_cast<BYTE>(bytes[at]))) length = 2;
      if (at + length > bytes.size()) return at;
      WCHAR units[4];
      const int count =
          MultiByteToWideChar(code_page_, MB_ERR_INVALID_CHARS, bytes.data() + at, static_cast<int>(length), units, 4);
      if (count <= 0) return at;
      AppendUtf16AsUtf8(units, count, utf8);
      at += length;
    }
    return std::nullopt;
  }

  std::optional<std::size_t> Encode(std::string_view utf8, std::string* bytes) override {
    std::size_t at = 0;
    while (at < utf8.size()) {
      const std::size_t length = Utf8CharacterLength(utf8.substr(at));
      if (length == 0) return at;
      WCHAR units[2];
      const int count =
          MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data() + at, static_cast<int>(length), units, 2);
      if (count <= 0) return at;
      char out[8];
      BOOL used_default = FALSE;
      const int made =
          WideCharToMultiByte(code_page_, WC_NO_BEST_FIT_CHARS, units, count, out, sizeof out, nullptr, &used_default);
      if (made <= 0 || used_default) return at;
      // Back again, to be sure it is the same character.
      WCHAR back[4];
      const int back_count = MultiByteToWideChar(code_page_, MB_ERR_INVALID_CHARS, out, made, back, 4);
      if (back_count != count || back[0] != units[0] || (count == 2 && back[1] != units[1])) return at;
      bytes->append(out, static_cast<std::size_t>(made));
      at += length;
    }
    return std::nullopt;
  }

 private:
  UINT code_page_;
  UINT max_char_size_;
};

}  // namespace

std::unique_ptr<TextCodec> OpenSystemTextCodec(const std::string& name) {
  const UINT code_page = CodePageOf(name);
  CPINFO info;
  if (code_page == 0 || !IsValidCodePage(code_page) || !GetCPInfo(code_page, &info)) return nullptr;
  return std::make_unique<WindowsCodec>(code_page, info.MaxCharSize);
}

}  // namespace talvane_cli
