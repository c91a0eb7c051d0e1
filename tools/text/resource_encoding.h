// The encoding of resource files, for the commands that turn their texts
// into UTF-8 (PO, XLIFF) and back: export and import.
//
// The format itself takes bytes. Translation files are UTF-8, so the tool
// must know how a resource file's bytes spell characters: UTF-8 unless
// --encoding names a code page of the tool's table (text/code_pages.h),
// the same on every build. A byte that spells no character of it is an
// error, never guessed at; so is a character that it cannot write, or
// that would be read back as another (no look-alike, no "best fit"). What
// is read is written back as it was read, and what is written is read
// back as itself, or (CP1255, CP1258) as the letter and marks that are its
// canonical decomposition. Where a code page spells a character two ways
// (CP932's duplicates), the one it writes may differ from the one a file
// holds: import keeps a file's bytes where the text is unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/text_codec.h"
#include "text/code_pages.h"

namespace talvane_cli {

class ResourceEncoding {
 public:
  // UTF-8.
  ResourceEncoding() = default;

  // The encoding named `name` (any case; UTF-8, UTF8 and 65001 are UTF-8),
  // or nothing when it names no code page of the table (or the system
  // cannot convert a double-byte one).
  static std::optional<ResourceEncoding> Open(const std::string& name);

  bool is_utf8() const noexcept { return page_ == nullptr; }
  // "UTF-8", or the name as given.
  const std::string& name() const noexcept { return name_; }

  // Appends `bytes` as UTF-8 to *utf8; on a byte that spells no character,
  // returns its offset.
  std::optional<std::size_t> Decode(std::string_view bytes, std::string* utf8) const;
  // Appends `utf8` in this encoding to *bytes; on a character it cannot
  // represent, returns its offset in `utf8`.
  std::optional<std::size_t> Encode(std::string_view utf8, std::string* bytes) const;

  // The UTF-8 form of `bytes`, which Decode has accepted before.
  std::string ToUtf8(std::string_view bytes) const;

 private:
  // A single-byte code page's characters above ASCII with their bytes,
  // in the order of their code points.
  struct Written {
    std::uint32_t code;
    std::string bytes;
  };

  std::optional<std::size_t> DecodeSingleByte(std::string_view bytes, std::string* utf8) const;
  std::optional<std::size_t> EncodeSingleByte(std::string_view utf8, std::string* bytes) const;
  std::optional<std::size_t> DecodeDoubleByte(std::string_view bytes, std::string* utf8) const;
  std::optional<std::size_t> EncodeDoubleByte(std::string_view utf8, std::string* bytes) const;
  std::optional<std::size_t> EncodeBySystem(std::string_view utf8, std::string* bytes) const;

  std::string name_ = "UTF-8";
  const CodePage* page_ = nullptr;                       // null: UTF-8
  std::shared_ptr<const std::vector<Written>> written_;  // single-byte code pages
  std::shared_ptr<TextCodec> codec_;                     // double-byte code pages: the system's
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
