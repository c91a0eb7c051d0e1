#include "table/string_table.h"

#include <algorithm>
#include <limits>
#include <new>


namespace talvane {

namespace {

// FoldedNameEquals reads whole words: the name store ends in one.
constexpr std::size_t kNamePadding = 8;

}  // namespace

StringTable::StringTable(const HashKey& key)
    : key_(key), names_(kNamePadding, '\0'), pending_(std::make_unique<PendingEntries>(key)) {}

StringTable::SectionRef StringTable::AddSection(std::string_view name) {
  const NameHash hash = HashOf(name);
  if (!index_.empty()) {
    if (const std::uint32_t slot = *SlotOf(*this, name, hash, &section_probe_steps_); slot != 0) return slot - 1;
  }
  // Names and section numbers are kept in 32 bits; both are bounded by the
  // size of a loadable file, but say so rather than wrap.
  if (sections_.size() >= std::numeric_limits<std::uint32_t>::max() - 1 ||
      names_.size() + name.size() + 1 > std::numeric_limits<std::uint32_t>::max()) {
    throw std::bad_alloc();
  }
  // Room first, so that nothing below can fail half-way.
  if (4 * (sections_.size() + 1) > 3 * index_.size()) GrowIndex();
  if (sections_.size() == sections_.capacity()) sections_.reserve(std::max<std::size_t>(16, 2 * sections_.capacity()));
  names_.reserve(names_.size() + name.size() + 1);
  pending_->AddSection();

  const auto name_offset = static_cast<std::uint32_t>(names_.size() - kNamePadding);
  names_.resize(name_offset);
  AppendFolded(name, names_);
  names_.append(kNamePadding + 1, '\0');
  sections_.push_back(Section{hash.check, name_offset, IdRange{}});
  const auto ref = static_cast<SectionRef>(sections_.size() - 1);
  *SlotOf(*this, name, hash, &section_probe_steps_) = ref + 1;
  return ref;
}

void StringTable::GrowIndex() {
  std::vector<std::uint32_t> bigger(index_.empty() ? 16 : index_.size() * 2, 0);
  index_.swap(bigger);
  // Sections are all distinct: each goes to the first free slot of its
  // probe, which SlotOf finds as no name there matches.
  for (const std::uint32_t slot : bigger) {
    if (slot == 0) continue;
    const Section& section = sections_[slot - 1];
    const char* name = names_.data() + section.name_offset;
    *SlotOf(*this, name, HashOf(name), &section_probe_steps_) = slot;
  }
}

std::optional<std::string_view> StringTable::TextOf(SectionRef section, std::uint32_t id) const noexcept {
  const std::uint32_t text = pending_ != nullptr ? pending_->TextOf(section, id) : ids_.Find(sections_[section].ids, id);
  if (text == kNoText) return std::nullopt;
  return std::string_view(texts_.data() + text);
}

void StringTable::Finish(std::size_t texts_used) {
  // The store first: what it gives back makes room for the layouts.
  texts_.ShrinkTo(texts_used);
  names_.shrink_to_fit();
  sections_.shrink_to_fit();

  const std::size_t count = pending_->size();
  IdLayouts::Totals totals;
  pending_->ForEachSection(
      [&](std::size_t n, std::uint32_t low, std::uint32_t high) { IdLayouts::Plan(n, low, high, &totals); });
  ids_.Reserve(totals);
  pending_->Drain([&](std::uint32_t section, const IdText* first, const IdText* last) {
    sections_[section].ids = ids_.Add(first, last);
  });
  entry_count_ = count;
  pending_.reset();
}

std::size_t StringTable::index_bytes() const noexcept {
  return sections_.capacity() * sizeof(Section) + index_.capacity() * sizeof(std::uint32_t) + ids_.memory_bytes();
}

}  // namespace talvane
