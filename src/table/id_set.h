// IdSet: the ids of one section while it loads, for telling duplicates.
//
// A bitmap over the section's range while that costs at most 16 bytes an
// id; past that, an open-addressing hash of the ids themselves, keyed with
// the table's secret, at most half full.
#pragma once

#include <cstdint>
#include <vector>

#include "table/hash_key.h"

namespace talvane {

class IdSet {
 public:
  bool Contains(std::uint32_t id, const HashKey& key) const noexcept {
    if (hashed_) return *Slot(id, key) == id + std::uint64_t{1};
    const std::uint32_t w = id / 64 - base_;  // wraps below base_
    return w < words_.size() && ((words_[w] >> (id % 64)) & 1u) != 0;
  }

  // Adds `id` (not yet in the set); `count` ids are in it, `low` and `high`
  // its bounds with `id` included. Throws std::bad_alloc.
  void Add(std::uint32_t id, std::uint32_t count, std::uint32_t low, std::uint32_t high, const HashKey& key);

 private:
  static constexpr std::uint32_t kNoBase = UINT32_MAX;

  const std::uint64_t* Slot(std::uint32_t id, const HashKey& key) const noexcept {
    const std::size_t mask = words_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(KeyedMix(id, key)) & mask;; i = (i + 1) & mask) {
      if (words_[i] == 0 || words_[i] == id + std::uint64_t{1}) return &words_[i];
    }
  }
  void Cover(std::uint32_t id);
  void MoveToHash(std::uint32_t count, const HashKey& key);
  void Hash(std::uint32_t id, const HashKey& key) noexcept {
    words_[static_cast<std::size_t>(Slot(id, key) - words_.data())] = id + std::uint64_t{1};
  }

  bool hashed_ = false;
  std::uint32_t base_ = kNoBase;     // bitmap: id / 64 of words_[0]
  std::vector<std::uint64_t> words_;  // bitmap words, or hash slots holding id + 1 (0: free)
};

}  // namespace talvane
