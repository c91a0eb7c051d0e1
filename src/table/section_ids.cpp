/*
 * Takes the inserts that the header's append path leaves over, and the lookups once a section is
 * hashed. Ids start in an array whose base is the first id filed; one below the base, or too far
 * above the end, makes MoveToHash rebuild everything as a linearly probed hash, and nothing moves
 * back. Every call must bring the same seed, since it decides where an id's probe starts.
 */
#include "table/section_ids.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "table/hash_seed.h"

namespace talvane {

bool SectionIds::InsertElsewhere(std::uint32_t id, TextRef text, std::uint64_t seed) {
  if (hash_.empty()) {
    if (dense_.empty()) {
      // Pushed before base_ and count_ are set, so a failed allocation changes nothing.
      dense_.push_back(text);
      base_ = id;
      count_ = 1;
      return true;
    }
    if (id >= base_) {
      const std::uint64_t index = std::uint64_t{id} - base_;
      if (index < dense_.size()) {
        TextRef& slot = dense_[static_cast<std::size_t>(index)];
        if (slot.present()) return false;
        slot = text;
        ++count_;
        return true;
      }
      // With 4 ids from base 1 the limit is 3 * 5 + 16 = 31 slots: id 31 still extends the array,
      // id 32 moves the section to the hash.
      if (index + 1 <= kDenseSlotsPerId * (std::uint64_t{count_} + 1) + kDenseSlack) {
        dense_.resize(static_cast<std::size_t>(index + 1));  // new slots are absent
        dense_[static_cast<std::size_t>(index)] = text;
        ++count_;
        return true;
      }
    }
    MoveToHash(seed);
  }
  return InsertHashed(id, text, seed);
}

const TextRef* SectionIds::FindHashed(std::uint32_t id, std::uint64_t seed) const noexcept {
  const std::size_t mask = hash_.size() - 1;
  for (std::size_t slot = SeededSlot(id, seed, mask);; slot = (slot + 1) & mask) {
    const HashSlot& s = hash_[slot];
    // A free slot ends the search, as ids are never removed; the half-full limit guarantees one.
    if (!s.text.present()) return nullptr;
    if (s.id == id) return &s.text;
  }
}

std::vector<SectionIds::HashSlot> SectionIds::MakeHash(std::size_t capacity) {
  return std::vector<HashSlot>(capacity, HashSlot{0, TextRef{}});
}

bool SectionIds::InsertHashed(std::uint32_t id, TextRef text, std::uint64_t seed) {
  if (FindHashed(id, seed) != nullptr) return false;
  // At 16 slots the ninth id doubles the array. Slots depend on the mask, so each id is placed
  // anew.
  if (2 * (std::size_t{count_} + 1) > hash_.size()) {
    std::vector<HashSlot> bigger = MakeHash(hash_.size() * 2);
    const std::size_t mask = bigger.size() - 1;
    for (const HashSlot& s : hash_) {
      if (!s.text.present()) continue;
      std::size_t slot = SeededSlot(s.id, seed, mask);
      while (bigger[slot].text.present()) slot = (slot + 1) & mask;
      bigger[slot] = s;
    }
    hash_.swap(bigger);
  }
  const std::size_t mask = hash_.size() - 1;
  std::size_t slot = SeededSlot(id, seed, mask);
  while (hash_[slot].text.present()) slot = (slot + 1) & mask;
  hash_[slot] = HashSlot{id, text};
  ++count_;
  return true;
}

void SectionIds::MoveToHash(std::uint64_t seed) {
  // Room for every id present and the one about to come, at most half full.
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, 4 * (std::size_t{count_} + 1)));
  std::vector<HashSlot> table = MakeHash(capacity);
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < dense_.size(); ++i) {
    if (!dense_[i].present()) continue;
    const auto id = static_cast<std::uint32_t>(base_ + i);
    std::size_t slot = SeededSlot(id, seed, mask);
    while (table[slot].text.present()) slot = (slot + 1) & mask;
    table[slot] = HashSlot{id, dense_[i]};
  }
  hash_.swap(table);
  // The swap frees the array's memory, which clear() would keep.
  std::vector<TextRef>().swap(dense_);
}

}  // namespace talvane
