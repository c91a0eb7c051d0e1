#include "table/pending_entries.h"

#include <algorithm>
#include <new>

namespace talvane {

namespace {

constexpr std::uint64_t PairKey(std::uint32_t section, std::uint32_t id) noexcept {
  return (std::uint64_t{section} << 32 | id) + 1;  // never 0: section < 2^32 - 1
}

}  // namespace

void PendingEntries::IdBitmap::Cover(std::uint32_t id) {
  const std::uint32_t w = id / 64;
  if (words.empty()) {
    base = w;
    words.assign(1, 0);
    return;
  }
  if (w < base) {
    // Room below as well as what is needed, so that falling ids move the
    // words only now and then.
    const std::uint32_t more = std::min<std::uint32_t>(base, std::max<std::uint32_t>(base - w, static_cast<std::uint32_t>(words.size())));
    words.insert(words.begin(), more, 0);
    base -= more;
  } else if (w - base >= words.size()) {
    words.resize(std::max<std::size_t>(w - base + 1, 2 * words.size()), 0);
  }
}

bool PendingEntries::InsertAnywhere(std::uint32_t section, std::uint32_t id, std::uint32_t text) {
  SectionState& state = sections_[section];
  const bool outside = state.count == 0 || id > state.high || id < state.low;
  if (!outside && Contains(section, id)) return false;
  if (log_.size() >= UINT32_MAX - 1) throw std::bad_alloc();
  log_.reserve(log_.size() + 1 + (log_.size() == log_.capacity() ? log_.size() / 4 + 64 : 0));
  if (runs_.empty() || runs_.back().section != section) {
    runs_.push_back(Run{section, static_cast<std::uint32_t>(log_.size())});
  }
  Mark(state, section, id);
  log_.push_back(IdText{id, text});  // room was made: no throw
  if (state.count == 0) {
    state.low = state.high = id;
  } else {
    state.low = std::min(state.low, id);
    state.high = std::max(state.high, id);
  }
  ++state.count;
  return true;
}

// Records `id` where Contains will look for it, once the section holds two.
void PendingEntries::Mark(SectionState& state, std::uint32_t section, std::uint32_t id) {
  if (state.count == 0) return;  // low == high == id will tell it
  if (state.hashed) {
    GrowHashIfFull();
    *HashSlot(PairKey(section, id)) = PairKey(section, id);
    ++hashed_;
    return;
  }
  if (state.bits == kNone) {
    if (bitmaps_.size() >= kNone) throw std::bad_alloc();
    bitmaps_.emplace_back();
    bitmaps_.back().Cover(state.low);
    bitmaps_.back().Set(state.low);
    state.bits = static_cast<std::uint32_t>(bitmaps_.size() - 1);
  }
  IdBitmap& bitmap = bitmaps_[state.bits];
  const std::uint32_t low = std::min(state.low, id);
  const std::uint32_t high = std::max(state.high, id);
  // Sixteen bytes an id at most, and a few words for any section.
  if ((std::uint64_t{high} / 64 - low / 64 + 1) > 2 * (std::uint64_t{state.count} + 1) + 64) {
    MoveToHash(state, section);
    Mark(state, section, id);
    return;
  }
  bitmap.Cover(id);
  bitmap.Set(id);
}

void PendingEntries::MoveToHash(SectionState& state, std::uint32_t section) {
  IdBitmap bitmap = std::move(bitmaps_[state.bits]);
  for (std::size_t w = 0; w < bitmap.words.size(); ++w) {
    for (std::uint64_t bits = bitmap.words[w]; bits != 0; bits &= bits - 1) {
      const auto id = static_cast<std::uint32_t>((bitmap.base + w) * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
      GrowHashIfFull();
      *HashSlot(PairKey(section, id)) = PairKey(section, id);
      ++hashed_;
    }
  }
  state.bits = kNone;
  state.hashed = true;
}

bool PendingEntries::Contains(std::uint32_t section, std::uint32_t id) const noexcept {
  const SectionState& state = sections_[section];
  if (state.count == 0 || id > state.high || id < state.low) return false;
  if (state.count == 1) return true;  // id == low == high
  if (state.hashed) return *HashSlot(PairKey(section, id)) != 0;
  return bitmaps_[state.bits].Test(id);
}

std::uint32_t PendingEntries::TextOf(std::uint32_t section, std::uint32_t id) const noexcept {
  if (!Contains(section, id)) return kNoText;
  if (runs_.back().section == section && log_.back().id == id) return log_.back().text;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    if (runs_[r].section != section) continue;
    for (std::size_t i = runs_[r].first; i < RunEnd(r); ++i) {
      if (log_[i].id == id) return log_[i].text;
    }
  }
  return kNoText;
}

const std::uint64_t* PendingEntries::HashSlot(std::uint64_t key) const noexcept {
  const std::size_t mask = hash_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(KeyedMix(key, key_)) & mask;; i = (i + 1) & mask) {
    if (hash_[i] == 0 || hash_[i] == key) return &hash_[i];
  }
}

std::uint64_t* PendingEntries::HashSlot(std::uint64_t key) noexcept {
  return const_cast<std::uint64_t*>(static_cast<const PendingEntries&>(*this).HashSlot(key));
}

void PendingEntries::GrowHashIfFull() {
  if (2 * (hashed_ + 1) <= hash_.size()) return;
  std::vector<std::uint64_t> bigger(std::max<std::size_t>(64, hash_.size() * 2), 0);
  hash_.swap(bigger);
  for (const std::uint64_t key : bigger) {
    if (key != 0) *HashSlot(key) = key;
  }
}

}  // namespace talvane
