#include "text/resource_encoding.h"

#include "text/ascii.h"
#include "text/utf8.h"

namespace talvane_cli {
namespace {

bool IsWindowsSingleByte(const std::string& upper) {
  std::string_view number(upper);
  if (number.substr(0, 2) == "CP") {
    number.remove_prefix(2);
  } else if (number.substr(0, 8) == "WINDOWS-") {
    number.remove_prefix(8);
  } else {
    return upper == "MS-ANSI";
  }
  return number == "874" ||
         (number.size() == 4 && number.substr(0, 3) == "125" && number[3] >= '0' && number[3] <= '8');
}

// The offset of the first C1 control (U+0080 to U+009F, C2 80 to C2 9F in
// UTF-8) in `utf8`, or nothing.
std::optional<std::size_t> FirstC1Control(std::string_view utf8) noexcept {
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const auto next = static_cast<unsigned char>(utf8[i + 1]);
    if (lead == 0xC2 && next >= 0x80 && next <= 0x9F) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ResourceEncoding> ResourceEncoding::Open(const std::string& name) {
  const std::string upper = ToAsciiUpper(name);
  ResourceEncoding encoding;
  if (upper == "UTF-8" || upper == "UTF8") return encoding;
  std::unique_ptr<TextCodec> codec = OpenSystemTextCodec(name);
  if (codec == nullptr) return std::nullopt;
  encoding.codec_ = std::move(codec);
  encoding.name_ = name;
  encoding.windows_single_byte_ = IsWindowsSingleByte(upper);
  return encoding;
}

std::optional<std::size_t> ResourceEncoding::Decode(std::string_view bytes, std::string* utf8) const {
  if (codec_ == nullptr) {
    if (const std::size_t bad = FirstInvalidUtf8(bytes); bad != std::string_view::npos) return bad;
    utf8->append(bytes);
    return std::nullopt;
  }
  if (!windows_single_byte_) return codec_->Decode(bytes, utf8);
  std::string decoded;
  if (const auto bad = codec_->Decode(bytes, &decoded)) return bad;
  if (const auto c1 = FirstC1Control(decoded)) {
    // One byte, one character: the offset is the count of characters before it.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < *c1; ++i) characters += !IsUtf8Continuation(static_cast<unsigned char>(decoded[i]));
    return characters;
  }
  utf8->append(decoded);
  return std::nullopt;
}

std::optional<std::size_t> ResourceEncoding::Encode(std::string_view utf8, std::string* bytes) const {
  if (codec_ == nullptr) {
    bytes->append(utf8);
    return std::nullopt;
  }
  if (windows_single_byte_) {
    if (const auto c1 = FirstC1Control(utf8)) return c1;
  }
  return codec_->Encode(utf8, bytes);
}

std::string ResourceEncoding::ToUtf8(std::string_view bytes) const {
  std::string utf8;
  Decode(bytes, &utf8);
  return utf8;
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
