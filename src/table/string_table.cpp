#include "table/string_table.h"

#include <algorithm>
#include <limits>
#include <new>

namespace talvane {

const StringTable::IndexSlot* StringTable::FindSlot(const EntryKey& key) const noexcept {
  if (index_.empty()) return nullptr;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = SeededSlot(key.section_hash, hash_seed_, mask);; i = (i + 1) & mask) {
    const IndexSlot& slot = index_[i];
    if (slot.section_plus_one == 0) return &slot;
    if (slot.hash == key.section_hash &&
        FoldedNameEquals(key.section, FoldedName(sections_[slot.section_plus_one - 1]))) {
      return &slot;
    }
  }
}

std::optional<std::string_view> StringTable::Find(const EntryKey& key) const noexcept {
  const IndexSlot* slot = FindSlot(key);
  if (slot == nullptr || slot->section_plus_one == 0) return std::nullopt;
  const TextRef* text = sections_[slot->section_plus_one - 1].ids.Find(key.id, hash_seed_);
  if (text == nullptr) return std::nullopt;
  return std::string_view(texts_.data() + text->offset, text->length);
}

StringTable::SectionRef StringTable::AddSection(std::string_view name) {
  const EntryKey key = BuildEntryKey(name, 0);
  if (const IndexSlot* slot = FindSlot(key); slot != nullptr && slot->section_plus_one != 0) {
    return slot->section_plus_one - 1;
  }
  // Names and section numbers are kept in 32 bits; both are bounded by the
  // size of a loadable file, but say so rather than wrap.
  if (sections_.size() >= std::numeric_limits<std::uint32_t>::max() - 1 ||
      names_.size() + key.section.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::bad_alloc();
  }
  if (2 * (sections_.size() + 1) > index_.size()) GrowIndex();
  // Room first, so that nothing below can fail half-way; doubling, since
  // reserving one more each time would move every section at every new one.
  if (sections_.size() == sections_.capacity()) sections_.reserve(std::max<std::size_t>(16, 2 * sections_.capacity()));
  const auto name_offset = static_cast<std::uint32_t>(names_.size());
  AppendFolded(key.section, names_);
  sections_.push_back(Section{name_offset, static_cast<std::uint32_t>(key.section.size()), SectionIds{}});
  const auto ref = static_cast<SectionRef>(sections_.size() - 1);
  const std::size_t mask = index_.size() - 1;
  std::size_t i = SeededSlot(key.section_hash, hash_seed_, mask);
  while (index_[i].section_plus_one != 0) i = (i + 1) & mask;
  index_[i] = IndexSlot{key.section_hash, ref + 1};
  return ref;
}

void StringTable::GrowIndex() {
  std::vector<IndexSlot> bigger(index_.empty() ? 16 : index_.size() * 2, IndexSlot{0, 0});
  const std::size_t mask = bigger.size() - 1;
  for (const IndexSlot& slot : index_) {
    if (slot.section_plus_one == 0) continue;
    std::size_t i = SeededSlot(slot.hash, hash_seed_, mask);
    while (bigger[i].section_plus_one != 0) i = (i + 1) & mask;
    bigger[i] = slot;
  }
  index_.swap(bigger);
}

std::size_t StringTable::entry_count() const noexcept {
  std::size_t count = 0;
  for (const Section& s : sections_) count += s.ids.size();
  return count;
}

}  // namespace talvane
