// The encoding of resource files, for the commands that turn their texts
// into UTF-8 (PO, XLIFF) and back: export and import.
//
// The format itself takes bytes. Translation files are UTF-8, so the tool
// must know how a resource file's bytes spell characters: UTF-8 unless
// --encoding names another encoding, which the system converts
// (system/text_codec.h). A byte that spells no character is an error,
// never guessed at. The Windows code pages CP1250 to CP1258 and CP874
// leave some bytes of 0x80 to 0x9F undefined (CP1252: 0x81, 0x8D, 0x8F,
// 0x90, 0x9D). Windows passes them through as the C1 controls U+0080 to
// U+009F, which iconv refuses (or maps, in some versions): so in those code
// pages a byte that comes out as a C1 control is refused on every system
// alike, and so is a C1 control going the other way.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "system/text_codec.h"

namespace talvane_cli {

class ResourceEncoding {
 public:
  // UTF-8.
  ResourceEncoding() = default;
  static const ResourceEncoding& Utf8();

  // The encoding named `name` (any case; UTF-8 and UTF8 are UTF-8), or
  // nothing when the system knows none by that name.
  static std::optional<ResourceEncoding> Open(const std::string& name);

  bool is_utf8() const noexcept { return codec_ == nullptr; }
  // "UTF-8", or the name as given.
  const std::string& name() const noexcept { return name_; }
  // Whether `other` is this encoding by the same name (any case): bytes
  // pass between them unchanged.
  bool SameAs(const ResourceEncoding& other) const;

  // Appends `bytes` as UTF-8 to *utf8; on a byte that spells no character,
  // returns its offset.
  std::optional<std::size_t> Decode(std::string_view bytes, std::string* utf8) const;
  // Appends `utf8` in this encoding to *bytes; on a character it cannot
  // represent, returns its offset in `utf8`.
  std::optional<std::size_t> Encode(std::string_view utf8, std::string* bytes) const;

  // The UTF-8 form of `bytes`, which Decode has accepted before.
  std::string ToUtf8(std::string_view bytes) const;

 private:
  std::string name_ = "UTF-8";
  bool windows_single_byte_ = false;  // CP1250-CP1258, CP874
  std::shared_ptr<TextCodec> codec_;
};

// Where a byte offset of a file falls: its line, counted as the line walk
// counts them (CR LF, CR and LF each end a line), and its 1-based byte
// column.
struct FilePosition {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};
FilePosition PositionOf(std::string_view file, std::size_t offset) noexcept;

// The length of the line end at `at` in `file`: 2 for CR LF, 1 for a lone
// CR or LF, 0 for anything else.
std::size_t LineEndLength(std::string_view file, std::size_t at) noexcept;

}  // namespace talvane_cli
