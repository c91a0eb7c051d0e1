#include "text/resource_encoding.h"

#include <algorithm>

#include "text/utf8.h"

namespace talvane_cli {
namespace {

// The character that begins at `at` in UTF-8, and its length; a byte that
// begins none is kNoCharacter, which no code page holds.
constexpr std::uint32_t kNoCharacter = 0x110000;
struct Character {
  std::uint32_t code;
  std::size_t length;
};
Character CharacterAt(std::string_view utf8, std::size_t at) noexcept {
  const std::string_view rest = utf8.substr(at);
  if (Utf8CharacterLength(rest) == 0) return {kNoCharacter, 1};
  const Utf8Character c = DecodeUtf8Character(rest);
  return {c.code, c.length};
}

// What no code page of the table reads or writes, though a system may: the
// C1 controls (Windows passes its code pages' undefined bytes through as
// them) and user-defined characters (the Private Use Area); and no
// character at all.
bool IsShared(std::uint32_t code) noexcept {
  return code != kNoCharacter && !(code >= 0x80 && code <= 0x9F) && !(code >= 0xE000 && code <= 0xF8FF);
}

// Whether `utf8` holds a character that IsShared refuses: C2 80 to C2 9F,
// or EE 80 80 to EF A3 BF. C2, EE and EF are never a continuation byte,
// so each is looked for on its own, a block at a time (memchr), for the
// texts that hold none.
bool HoldsUnshared(std::string_view utf8) noexcept {
  for (const char lead : {'\xC2', '\xEE', '\xEF'}) {
    for (std::size_t at = utf8.find(lead); at != std::string_view::npos; at = utf8.find(lead, at + 1)) {
      if (lead == '\xEE') return true;
      const unsigned next = at + 1 < utf8.size() ? static_cast<unsigned char>(utf8[at + 1]) : 0u;
      if (next <= (lead == '\xC2' ? 0x9Fu : 0xA3u)) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<ResourceEncoding> ResourceEncoding::Open(const std::string& name) {
  ResourceEncoding encoding;
  if (NamesUtf8(name)) return encoding;
  const CodePage* page = FindCodePage(name);
  if (page == nullptr) return std::nullopt;
  encoding.page_ = page;
  encoding.name_ = name;
  if (page->single_byte()) {
    auto written = std::make_shared<std::vector<Written>>();
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
      if (const std::uint32_t code = page->high[byte - 0x80]; code != 0) {
        written->push_back({code, std::string(1, static_cast<char>(byte))});
      }
    }
    for (std::size_t i = 0; i < page->apart_count; ++i) written->push_back({page->apart[i].code, page->apart[i].bytes});
    std::sort(written->begin(), written->end(), [](const Written& a, const Written& b) { return a.code < b.code; });
    encoding.written_ = std::move(written);
    return encoding;
  }
  std::unique_ptr<TextCodec> codec = OpenSystemTextCodec(page->name);
  if (codec == nullptr) return std::nullopt;
  encoding.codec_ = std::move(codec);
  return encoding;
}

const ResourceEncoding& ResourceEncoding::Utf8() {
  static const ResourceEncoding utf8;
  return utf8;
}

bool ResourceEncoding::SameAs(const ResourceEncoding& other) const { return page_ == other.page_; }

std::optional<std::size_t> ResourceEncoding::Decode(std::string_view bytes, std::string* utf8) const {
  if (page_ == nullptr) {
    if (const std::size_t bad = FirstInvalidUtf8(bytes); bad != std::string_view::npos) return bad;
    utf8->append(bytes);
    return std::nullopt;
  }
  return page_->single_byte() ? DecodeSingleByte(bytes, utf8) : DecodeDoubleByte(bytes, utf8);
}

std::optional<std::size_t> ResourceEncoding::Encode(std::string_view utf8, std::string* bytes) const {
  if (page_ == nullptr) {
    bytes->append(utf8);
    return std::nullopt;
  }
  return page_->single_byte() ? EncodeSingleByte(utf8, bytes) : EncodeDoubleByte(utf8, bytes);
}

std::string ResourceEncoding::ToUtf8(std::string_view bytes) const {
  std::string utf8;
  Decode(bytes, &utf8);
  return utf8;
}

// One byte, one character, always: never composed with the next (iconv
// would read CP1258's "a" and combining grave as U+00E0).
std::optional<std::size_t> ResourceEncoding::DecodeSingleByte(std::string_view bytes, std::string* utf8) const {
  std::string decoded;
  decoded.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      decoded.push_back(static_cast<char>(byte));
      continue;
    }
    const std::uint32_t code = page_->high[byte - 0x80];
    if (code == 0) return i;
    AppendUtf8(code, &decoded);
  }
  utf8->append(decoded);
  return std::nullopt;
}

std::optional<std::size_t> ResourceEncoding::EncodeSingleByte(std::string_view utf8, std::string* bytes) const {
  std::string encoded;
  encoded.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Character c = CharacterAt(utf8, at);
    if (c.code < 0x80) {
      encoded.push_back(static_cast<char>(c.code));
    } else {
      const auto found = std::lower_bound(written_->begin(), written_->end(), c.code,
                                          [](const Written& w, std::uint32_t code) { return w.code < code; });
      if (found == written_->end() || found->code != c.code) return at;
      encoded.append(found->bytes);
    }
    at += c.length;
  }
  bytes->append(encoded);
  return std::nullopt;
}

// The system reads each character of one or two bytes (a lead byte and
// the next) as one character of the Basic Multilingual Plane; of those the
// tool takes only the ones every system shares.
std::optional<std::size_t> ResourceEncoding::DecodeDoubleByte(std::string_view bytes, std::string* utf8) const {
  const std::size_t start = utf8->size();
  const std::optional<std::size_t> bad = codec_->Decode(bytes, utf8);
  const std::string_view decoded = std::string_view(*utf8).substr(start);
  if (!bad && !HoldsUnshared(decoded)) return std::nullopt;
  // Where the first character that is not shared came from, if one came
  // before the byte that the system refused.
  std::size_t in = 0;  // the offset in `bytes` of the character at `out`
  std::optional<std::size_t> first = bad;
  for (std::size_t out = 0; out < decoded.size() && in < bytes.size();) {
    const Character c = CharacterAt(decoded, out);
    if (!IsShared(c.code)) {
      first = in;
      break;
    }
    out += c.length;
    in += page_->IsLeadByte(static_cast<unsigned char>(bytes[in])) ? std::size_t{2} : std::size_t{1};
  }
  utf8->resize(start);
  return first;
}

std::optional<std::size_t> ResourceEncoding::EncodeDoubleByte(std::string_view utf8, std::string* bytes) const {
  std::string encoded;
  std::size_t run = 0;  // the start of the characters that the system is still to write
  for (std::size_t at = 0; at < utf8.size();) {
    const Character c = CharacterAt(utf8, at);
    if (!IsShared(c.code)) return at;
    const PreferredSpelling* preferred = nullptr;
    for (std::size_t i = 0; i < page_->preferred_count; ++i) {
      if (page_->preferred[i].code == c.code) preferred = &page_->preferred[i];
    }
    if (preferred != nullptr) {
      if (const auto bad = EncodeBySystem(utf8.substr(run, at - run), &encoded)) return run + *bad;
      encoded.push_back(static_cast<char>(preferred->bytes >> 8));
      encoded.push_back(static_cast<char>(preferred->bytes & 0xFF));
      run = at + c.length;
    }
    at += c.length;
  }
  if (const auto bad = EncodeBySystem(utf8.substr(run), &encoded)) return run + *bad;
  bytes->append(encoded);
  return std::nullopt;
}

// The system's bytes for `utf8`, read back to be sure that each character
// comes back as itself: a system may write a look-alike (¥ as the
// backslash, — as the bytes of ―) where the code page lacks a character.
std::optional<std::size_t> ResourceEncoding::EncodeBySystem(std::string_view utf8, std::string* bytes) const {
  if (utf8.empty()) return std::nullopt;
  std::string encoded;
  std::string back;
  if (!codec_->Encode(utf8, &encoded) && !codec_->Decode(encoded, &back) && back == utf8) {
    bytes->append(encoded);
    return std::nullopt;
  }
  // Character by character, for the first that fails.
  for (std::size_t at = 0; at < utf8.size();) {
    const Character c = CharacterAt(utf8, at);
    const std::string_view one = utf8.substr(at, c.length);
    encoded.clear();
    back.clear();
    if (codec_->Encode(one, &encoded) || codec_->Decode(encoded, &back) || back != one) return at;
    at += c.length;
  }
  return 0;  // the whole failed where no character does: a stateful system; refuse it all
}

FilePosition PositionOf(std::string_view file, std::size_t offset) noexcept {
  FilePosition position;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset && i < file.size(); ++i) {
    const char c = file[i];
    if (c == '\n' || (c == '\r' && (i + 1 == file.size() || file[i + 1] != '\n'))) {
      ++position.line;
      line_start = i + 1;
    }
  }
  position.column = offset - line_start + 1;
  return position;
}

std::size_t LineEndLength(std::string_view file, std::size_t at) noexcept {
  if (at >= file.size()) return 0;
  if (file[at] == '\r') return at + 1 < file.size() && file[at + 1] == '\n' ? 2 : 1;
  return file[at] == '\n' ? 1 : 0;
}

}  // namespace talvane_cli
