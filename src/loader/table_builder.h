// TableBuilder: the line walk's sink that files entries in a StringTable.
//
// It takes over the file buffer as the table's text store and packs each
// text that is filed into the front of it, in file order, each followed by
// a NUL, so the table ends up owning exactly its texts and nothing of the
// rest of the file (ids, headers, ignored lines, dropped duplicates).
// Packing only ever moves bytes towards the front, over bytes the walk has
// already passed: every entry line has at least its "=" before the text,
// which pays for the NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/byte_buffer.h"
#include "loader/line_walk.h"
#include "table/string_table.h"

namespace talvane {

class TableBuilder {
 public:
  static constexpr bool kCountLines = false;

  TableBuilder(StringTable& table, ByteBuffer file) noexcept : table_(table), size_(file.size()) {
    table_.AdoptTexts(std::move(file));
  }
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;

  // For a load whose sink is the builder itself, which reads no verdict of
  // OnEntry: duplicates are dropped at Finish (StringTable::DeferDuplicates).
  void DeferDuplicates() noexcept { table_.DeferDuplicates(); }

  // The file's bytes, for WalkLines.
  std::string_view text() noexcept { return std::string_view(table_.mutable_texts(), size_); }

  // A header of the stretch the walk is about to read: its index slot is
  // asked for now, with those of the stretch's other headers, so that the
  // cache misses of a file of many small sections overlap instead of
  // coming one after another. The hash is kept for OnHeader.
  void OnHeaderAhead(std::string_view name) noexcept {
    ahead_[ahead_told_++ % kAhead] =
        Ahead{name.data(), static_cast<std::uint32_t>(name.size()), table_.PrefetchSection(name)};
  }

  void OnHeader(const Line&, std::string_view name) noexcept {
    section_name_ = name;
    section_hash_ = HashOfHeader(name);
    section_known_ = false;
  }

  // Files the entry. Returns whether it was added (false: a duplicate key,
  // dropped). Throws std::bad_alloc.
  bool OnEntry(const Line&, std::string_view, std::uint32_t id, std::string_view text) {
    if (!section_known_) {
      // Sections are made at their first entry, so headers without entries
      // cost nothing. The name's bytes are still as the walk saw them: no
      // text has been packed since its header.
      section_ = table_.AddSection(section_name_, section_hash_);
      section_known_ = true;
    }
    if (!table_.Insert(section_, id, packed_)) return false;
    char* const store = table_.mutable_texts();
    const auto length = static_cast<std::uint32_t>(text.size());
    if (text.data() != store + packed_) MoveTextDown(store + packed_, text.data(), length);
    store[packed_ + length] = '\0';
    packed_ += length + 1;
    return true;
  }

  // Packs a text towards the start of the buffer, in 16-byte pieces: a
  // call to memmove costs more than the copy of a text of a few dozen
  // bytes (and msvcrt's goes a byte at a time). Texts only ever move down
  // (to < from), so a forward copy is safe however the two overlap: each
  // piece is read before any store reaches it. The last piece is read
  // first of all, and the first two pieces of a short text together.
  static void MoveTextDown(char* to, const char* from, std::uint32_t length) noexcept {
    struct Piece {
      char bytes[16];
    };
    const auto load = [](const char* p) {
      Piece piece;
      std::memcpy(&piece, p, sizeof piece);
      return piece;
    };
    if (length >= 16) {
      const Piece last = load(from + length - 16);
      for (std::uint32_t i = 0; i + 16 <= length; i += 16) {
        const Piece piece = load(from + i);
        std::memcpy(to + i, &piece, sizeof piece);
      }
      std::memcpy(to + length - 16, &last, sizeof last);
    } else if (length >= 8) {
      std::uint64_t first = 0;
      std::uint64_t last = 0;
      std::memcpy(&first, from, 8);
      std::memcpy(&last, from + length - 8, 8);
      std::memcpy(to, &first, 8);
      std::memcpy(to + length - 8, &last, 8);
    } else {
      for (; length != 0; --length) *to++ = *from++;
    }
  }

  void OnIgnored(const Line&, IgnoredLine) noexcept {}
  void OnNul(std::uint64_t, std::uint64_t) noexcept {}

  // The section of the last entry, for sinks that wrap this one.
  StringTable::SectionRef current_section() const noexcept { return section_; }

  // Lays out the table and gives back the part of the file buffer that
  // holds no text. Throws std::bad_alloc.
  void Finish() { table_.Finish(packed_); }

 private:
  // The hash of the header at `name`: as told ahead, or made now. Headers
  // come in file order, and those told ahead that never came (the walk
  // tells only what looks like a header) are passed over.
  std::uint32_t HashOfHeader(std::string_view name) noexcept {
    if (ahead_told_ - ahead_read_ > kAhead) ahead_read_ = ahead_told_ - kAhead;  // the rest overwritten
    for (; ahead_read_ != ahead_told_; ++ahead_read_) {
      const Ahead& ahead = ahead_[ahead_read_ % kAhead];
      if (ahead.name > name.data()) break;
      if (ahead.name == name.data() && ahead.size == name.size()) return ahead_[ahead_read_++ % kAhead].hash;
    }
    return table_.PrefetchSection(name);
  }

  StringTable& table_;
  std::size_t size_;
  std::string_view section_name_;
  std::uint32_t section_hash_ = 0;
  StringTable::SectionRef section_ = 0;
  bool section_known_ = false;
  std::uint32_t packed_ = 0;  // bytes of texts and their NULs packed so far

  // The last headers told ahead, in a ring: a stretch of the smallest
  // sections there are ("[abc]" and "=") holds about 500. Where more were
  // told, the first are overwritten and OnHeader hashes them again; an
  // entry is only ever taken for the header at its own place, so the ring
  // needs no more room than pays.
  struct Ahead {
    const char* name;
    std::uint32_t size;
    std::uint32_t hash;
  };
  static constexpr std::size_t kAhead = 512;
  Ahead ahead_[kAhead];
  std::size_t ahead_told_ = 0;
  std::size_t ahead_read_ = 0;
};

}  // namespace talvane
