#include "table/pending_entries.h"

#include <algorithm>
#include <bit>
#include <new>


namespace talvane {

bool PendingEntries::Insert(std::uint32_t section, std::uint32_t id, std::uint32_t text) {
  IdBounds& bounds = sections_[section];
  const bool outside = bounds.count == 0 || id > bounds.high || id < bounds.low;
  if (!outside && hash_.empty()) BuildHash();
  std::uint32_t* slot = nullptr;
  if (!hash_.empty()) {
    if (!outside && *SlotFor(section, id) != 0) return false;
    GrowHashIfFull();
    slot = SlotFor(section, id);
  }
  if (log_.size() >= UINT32_MAX - 1) throw std::bad_alloc();
  log_.push_back(FiledEntry{section, id, text});
  if (slot != nullptr) *slot = static_cast<std::uint32_t>(log_.size());
  if (bounds.count == 0) {
    bounds.low = bounds.high = id;
  } else {
    bounds.low = std::min(bounds.low, id);
    bounds.high = std::max(bounds.high, id);
  }
  ++bounds.count;
  return true;
}

std::uint32_t PendingEntries::TextOf(std::uint32_t section, std::uint32_t id) {
  const IdBounds& bounds = sections_[section];
  if (bounds.count == 0 || id > bounds.high || id < bounds.low) return kNoText;
  // The entry just filed: what a reader asks for most.
  if (!log_.empty() && log_.back().section == section && log_.back().id == id) return log_.back().text;
  if (hash_.empty()) BuildHash();
  const std::uint32_t index = *SlotFor(section, id);
  return index == 0 ? kNoText : log_[index - 1].text;
}

std::uint32_t* PendingEntries::SlotFor(std::uint32_t section, std::uint32_t id) noexcept {
  const std::size_t mask = hash_.size() - 1;
  std::size_t i = static_cast<std::size_t>(KeyedMix((std::uint64_t{section} << 32) | id, key_)) & mask;
  for (;; i = (i + 1) & mask) {
    const std::uint32_t index = hash_[i];
    if (index == 0) return &hash_[i];
    const FiledEntry& e = log_[index - 1];
    if (e.section == section && e.id == id) return &hash_[i];
  }
}

void PendingEntries::BuildHash() {
  // Room for the log and as much again before the first doubling.
  hash_.assign(std::bit_ceil(std::max<std::size_t>(64, 4 * (log_.size() + 1))), 0);
  for (std::size_t i = 0; i < log_.size(); ++i) {
    *SlotFor(log_[i].section, log_[i].id) = static_cast<std::uint32_t>(i + 1);
  }
}

void PendingEntries::GrowHashIfFull() {
  if (2 * (log_.size() + 1) <= hash_.size()) return;
  std::vector<std::uint32_t> bigger(hash_.size() * 2, 0);
  hash_.swap(bigger);
  for (const std::uint32_t index : bigger) {
    if (index != 0) *SlotFor(log_[index - 1].section, log_[index - 1].id) = index;
  }
}

PodArray<FiledEntry>& PendingEntries::SortedLog() {
  std::vector<std::uint32_t>().swap(hash_);
  const auto before = [](const FiledEntry& a, const FiledEntry& b) {
    return a.section != b.section ? a.section < b.section : a.id < b.id;
  };
  // Files that open each section once and number upwards are in order
  // already; the check costs one pass.
  if (!std::is_sorted(log_.begin(), log_.end(), before)) std::sort(log_.begin(), log_.end(), before);
  return log_;
}

void PendingEntries::Release() noexcept {
  log_.clear();
  std::vector<IdBounds>().swap(sections_);
  std::vector<std::uint32_t>().swap(hash_);
}

}  // namespace talvane
