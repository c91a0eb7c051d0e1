// StringTable: every text of one loaded resource file, by entry key.
//
// Two levels: sections by folded name (an open-addressing index keyed with
// the table's secret), then ids within each section (table/id_layout.h).
// The texts lie back to back in one text store that the table owns, each
// ended by a NUL; everything else refers to them by 32-bit offset. Section
// names, folded, lie back to back in a store of their own.
//
// A table has two lives. While the loader fills it, entries are logged
// (table/pending_entries.h) and a duplicate is told at once; Finish then
// lays out every section's ids and gives back what the load no longer
// needs. From then on the table is only read, so any number of threads may
// look up in it at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/byte_buffer.h"
#include "base/checks.h"
#include "base/pod_array.h"
#include "table/entry_key.h"
#include "table/hash_key.h"
#include "table/id_layout.h"
#include "table/pending_entries.h"
#include "table/section_hash.h"
#include "table/section_index.h"

namespace talvane {

class StringTable {
 public:
  // A section of this table, as AddSection returns it.
  using SectionRef = std::uint32_t;

  StringTable() : StringTable(NewHashKey()) {}
  // A table whose hashes take `key`: for tests that need to know where
  // names fall.
  explicit StringTable(const HashKey& key);
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // --- While the table is filled -------------------------------------

  // The text store: offsets given to Insert point into it. The loader
  // hands over the file buffer and packs the texts into its front.
  void AdoptTexts(ByteBuffer texts) noexcept { texts_ = std::move(texts); }
  char* mutable_texts() noexcept { return texts_.data(); }

  // For a load that reads no verdict of Insert: an entry whose id may
  // repeat one of its section's is taken as it is, and the later copies
  // are dropped as Finish sorts (the first text still wins); Insert then
  // returns true for those (table/pending_entries.h).
  void DeferDuplicates() noexcept { pending_->DeferDuplicates(); }

  // The section whose folded name equals that of `name`, made if it does
  // not exist yet. Throws std::bad_alloc.
  SectionRef AddSection(std::string_view name) { return AddSection(name, HashOf(name)); }

  // The table's hash of a section name, with its index slot asked for
  // ahead of AddSection: a loader that hashes at the header has the slot at
  // hand when the first entry comes.
  std::uint32_t PrefetchSection(std::string_view name) const noexcept {
    const std::uint32_t hash = HashOf(name);
    index_.Prefetch(hash);
    return hash;
  }
  SectionRef AddSection(std::string_view name, std::uint32_t hash);

  // Files the NUL-terminated text at `text` in the store under `id` in
  // `section`. Returns whether it was added: when the key holds a text
  // already, the table stays as it was and the first text wins. Throws
  // std::bad_alloc; the load then fails whole.
  bool Insert(SectionRef section, std::uint32_t id, std::uint32_t text) {
    TALVANE_ASSERT(section < sections_.size() && text < texts_.size());
    return pending_->Insert(section, id, text);
  }

  // Lays out the ids, keeps the first `texts_used` bytes of the store (and
  // adds its padding, table/text_store.h), and gives back the rest and
  // every structure of the load. Throws
  // std::bad_alloc; the table is then fit only to be destroyed.
  void Finish(std::size_t texts_used);

  // --- Either way -----------------------------------------------------

  // The text filed under (section, id), or nothing; also while the table
  // is being filled (at once for the entry filed last).
  std::optional<std::string_view> FindText(SectionRef section, std::uint32_t id) const noexcept;
  bool Contains(SectionRef section, std::uint32_t id) const noexcept {
    return pending_ != nullptr ? pending_->Contains(section, id) : ids_.Find(sections_[section].ids, id) != kNoText;
  }

  // The section whose folded name equals that of `name`, if there is one.
  std::optional<SectionRef> SectionOf(std::string_view name) const noexcept {
    const Section* section = FindSection(name);
    if (section == nullptr) return std::nullopt;
    return static_cast<SectionRef>(section - sections_.data());
  }

  std::size_t section_count() const noexcept { return sections_.size(); }
  std::size_t entry_count() const noexcept { return pending_ != nullptr ? pending_->size() : entry_count_; }

  // --- Once finished --------------------------------------------------

  // The NUL-terminated text filed under `key`, or null. Never allocates.
  const char* Find(const EntryKey& key) const noexcept {
    TALVANE_ASSERT(pending_ == nullptr);  // finished
    const Section* section = FindSection(key.section);
    if (section == nullptr) return nullptr;
    const std::uint32_t text = ids_.Find(section->ids, key.id);
    return text != kNoText ? texts_.data() + text : nullptr;
  }

 private:
  struct Section {
    std::uint32_t name_offset;  // folded name in names_, NUL-terminated
    IdRange ids;
  };

  std::uint32_t HashOf(std::string_view name) const noexcept {
    return static_cast<std::uint32_t>(HashSectionName(name, key_));
  }
  // The section index's slot for `name`: the one that holds its section,
  // or the free one where it would go.
  const SectionIndex::Slot& FindIndexSlot(std::string_view name, std::uint32_t hash) const noexcept {
    return index_.Probe(hash, [&](std::uint32_t section) {
      return FoldedNameEquals(name, names_.data() + sections_[section].name_offset);
    });
  }
  const Section* FindSection(std::string_view name) const noexcept {
    if (index_.empty()) return nullptr;
    const SectionIndex::Slot& slot = FindIndexSlot(name, HashOf(name));
    return slot.section_plus_one != 0 ? &sections_[slot.section_plus_one - 1] : nullptr;
  }

  HashKey key_;
  PodArray<Section> sections_;
  SectionIndex index_;
  PodArray<char> names_;  // folded section names, each NUL-ended, then kNamePadding NULs
  IdLayouts ids_;
  ByteBuffer texts_;
  std::unique_ptr<PendingEntries> pending_;  // while the table is filled
  std::size_t entry_count_ = 0;
};

}  // namespace talvane
