#include "table/string_table.h"

#include "table/text_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace talvane {

namespace {

// FoldedNameEquals reads whole words: the name store ends in one.
constexpr std::size_t kNamePadding = 8;

}  // namespace

StringTable::StringTable(const HashKey& key) : key_(key), pending_(std::make_unique<PendingEntries>(key)) {
  names_.assign_zeros(kNamePadding);
}

StringTable::SectionRef StringTable::AddSection(std::string_view name, std::uint32_t hash) {
  if (!index_.empty()) {
    if (const auto& slot = FindIndexSlot(name, hash); slot.section_plus_one != 0) {
      return slot.section_plus_one - 1;
    }
  }
  // Names and section numbers are kept in 32 bits; both are bounded by the
  // size of a loadable file, but say so rather than wrap.
  if (sections_.size() >= std::numeric_limits<std::uint32_t>::max() - 1 ||
      names_.size() + name.size() + 1 > std::numeric_limits<std::uint32_t>::max()) {
    throw std::bad_alloc();
  }
  // Room first, so that nothing below can fail half-way.
  index_.ReserveOneMore(sections_.size());
  sections_.make_room(sections_.size() + 1);
  const std::size_t name_offset = names_.size() - kNamePadding;
  const std::size_t names_size = name_offset + name.size() + 1 + kNamePadding;
  names_.make_room(names_size);
  pending_->AddSection();

  names_.resize_uninitialized(names_size);
  char* const folded = names_.data() + name_offset;
  FoldInto(name, folded);
  std::memset(folded + name.size(), 0, 1 + kNamePadding);
  sections_.push_back(Section{static_cast<std::uint32_t>(name_offset), IdRange{}});
  const auto ref = static_cast<SectionRef>(sections_.size() - 1);
  index_.Fill(FindIndexSlot(name, hash), hash, ref);
  return ref;
}

std::optional<std::string_view> StringTable::FindText(SectionRef section, std::uint32_t id) const noexcept {
  const std::uint32_t text =
      pending_ != nullptr ? pending_->TextOffsetOf(section, id) : ids_.Find(sections_[section].ids, id);
  if (text == kNoText) return std::nullopt;
  return std::string_view(texts_.data() + text);
}

void StringTable::Finish(std::size_t texts_used) {
  // The store first: what it gives back makes room for the layouts. It
  // ends in its padding of zeros (table/text_store.h).
  if (!texts_.Resize(texts_used + kTextPadding)) throw std::bad_alloc();
  std::memset(texts_.data() + texts_used, 0, kTextPadding);
  names_.shrink_to_fit();
  sections_.shrink_to_fit();
  index_.Fit(sections_.size());

  IdLayouts::Totals totals;
  pending_->ForEachSection(
      [&](std::size_t n, std::uint32_t low, std::uint32_t high) { IdLayouts::Plan(n, low, high, &totals); });
  ids_.Reserve(totals);
  std::size_t count = 0;
  pending_->Drain([&](std::uint32_t section, const EntryRef* first, const EntryRef* last) {
    sections_[section].ids = ids_.Add(first, last);
    count += static_cast<std::size_t>(last - first);
  });
  entry_count_ = count;
  pending_.reset();
}

}  // namespace talvane
