// SectionIds: the texts of one section, by id.
//
// Resource files number their texts in runs: 1, 2, 3, ... with a gap here
// and there. While a section's ids stay that dense, they index an array
// directly (slot = id - base), which costs one memory access per lookup and
// appends in file order while loading. A section whose ids scatter, or that
// gains an id below its first one, moves once to an open-addressing hash of
// its ids. Either way the first text filed under an id stays.
//
// The hash is seeded (table/hash_seed.h); the owning table keeps the seed
// and hands it to every call that may hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvane {

// Where a text lies in the table's text store.
struct TextRef {
  static constexpr std::uint32_t kAbsent = UINT32_MAX;  // length of an empty slot
  std::uint32_t offset = 0;
  std::uint32_t length = kAbsent;
  constexpr bool present() const noexcept { return length != kAbsent; }
};

class SectionIds {
 public:
  // Files `text` under `id` unless the id holds a text already. Returns
  // whether it was added. Throws std::bad_alloc with the ids unchanged.
  bool Insert(std::uint32_t id, TextRef text, std::uint64_t seed) {
    // Most entries of a file are the next id of a run: appended in place.
    if (hash_.empty() && id >= base_ && id - base_ == dense_.size() && dense_.size() < dense_.capacity()) {
      dense_.push_back(text);
      ++count_;
      return true;
    }
    return InsertElsewhere(id, text, seed);
  }

  // The text filed under `id`, or null.
  const TextRef* Find(std::uint32_t id, std::uint64_t seed) const noexcept {
    if (hash_.empty()) {
      const std::uint32_t index = id - base_;  // wraps for ids below base_
      if (index < dense_.size() && dense_[index].present()) return &dense_[index];
      return nullptr;
    }
    return FindHashed(id, seed);
  }

  std::size_t size() const noexcept { return count_; }

 private:
  struct HashSlot {
    std::uint32_t id;
    TextRef text;  // absent: the slot is free
  };

  // A dense array may hold up to three slots per id present (and this many
  // more): at 8 bytes a slot that is no more than the hash takes, with its
  // 12-byte slots at most half full, and it keeps runs with many small
  // gaps (ids stepping by 2 or 10 now and then) off the hash.
  static constexpr std::uint64_t kDenseSlotsPerId = 3;
  static constexpr std::uint64_t kDenseSlack = 16;

  const TextRef* FindHashed(std::uint32_t id, std::uint64_t seed) const noexcept;
  bool InsertElsewhere(std::uint32_t id, TextRef text, std::uint64_t seed);
  bool InsertHashed(std::uint32_t id, TextRef text, std::uint64_t seed);
  void MoveToHash(std::uint64_t seed);
  static std::vector<HashSlot> MakeHash(std::size_t capacity);

  // What a lookup reads comes first. The ids are hashed exactly when
  // hash_ holds slots.
  std::vector<TextRef> dense_;   // dense_[id - base_]
  std::uint32_t base_ = 0;
  std::uint32_t count_ = 0;
  std::vector<HashSlot> hash_;   // power-of-two size, at most half full
};

}  // namespace talvane
