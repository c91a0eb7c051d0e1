// StringTable: every text of one loaded resource file, by entry key.
//
// Two levels: sections by folded name (a small open-addressing index), then
// ids within each section (SectionIds). The texts themselves lie back to
// back in one text store that the table owns; entries refer to them by
// offset and length. The loader fills a table once; afterwards it is only
// read, so any number of threads may look up in it at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/byte_buffer.h"
#include "table/entry_key.h"
#include "table/hash_seed.h"
#include "table/section_ids.h"

namespace talvane {

class StringTable {
 public:
  // A section of this table, as AddSection returns it.
  using SectionRef = std::uint32_t;

  StringTable() = default;
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // The text store: TextRefs given to Insert point into it. The loader
  // hands over the file buffer and packs the texts into its front.
  void AdoptTexts(ByteBuffer texts) noexcept { texts_ = std::move(texts); }
  char* mutable_texts() noexcept { return texts_.data(); }
  // Gives back every byte of the store from `used` on.
  void TrimTexts(std::size_t used) noexcept { texts_.ShrinkTo(used); }

  // The section whose folded name equals that of `name`, made if it does
  // not exist yet. Throws std::bad_alloc.
  SectionRef AddSection(std::string_view name);

  // Files `text` under `id` in `section`. Returns whether it was added:
  // when the key holds a text already, the table stays as it was and the
  // first text wins. Throws std::bad_alloc, leaving the table unchanged.
  bool Insert(SectionRef section, std::uint32_t id, TextRef text) {
    return sections_[section].ids.Insert(id, text, hash_seed_);
  }

  // The text filed under (section, id), or nothing; also while the table
  // is being filled.
  std::optional<std::string_view> TextOf(SectionRef section, std::uint32_t id) const noexcept {
    const TextRef* text = sections_[section].ids.Find(id, hash_seed_);
    if (text == nullptr) return std::nullopt;
    return std::string_view(texts_.data() + text->offset, text->length);
  }
  bool Contains(SectionRef section, std::uint32_t id) const noexcept { return TextOf(section, id).has_value(); }

  // The text filed under `key`, or nothing. Never allocates.
  std::optional<std::string_view> Find(const EntryKey& key) const noexcept;

  std::size_t section_count() const noexcept { return sections_.size(); }
  std::size_t entry_count() const noexcept;

 private:
  // One cache line each, so that a lookup's name check and id step read
  // one line of this array, not two.
  struct alignas(64) Section {
    std::uint32_t name_offset;  // folded name in names_
    std::uint32_t name_length;
    SectionIds ids;
  };
  struct IndexSlot {
    std::uint32_t hash;
    std::uint32_t section_plus_one;  // 0: free
  };

  std::string_view FoldedName(const Section& s) const noexcept {
    return std::string_view(names_).substr(s.name_offset, s.name_length);
  }
  const IndexSlot* FindSlot(const EntryKey& key) const noexcept;
  void GrowIndex();

  std::vector<Section> sections_;
  std::vector<IndexSlot> index_;  // power-of-two size, at most half full
  std::string names_;             // folded section names, back to back
  ByteBuffer texts_;
  const std::uint64_t hash_seed_ = NewHashSeed();  // of the index and of every section's ids
};

}  // namespace talvane
