// IdSets: the ids of some sections while they load, for telling duplicates.
//
// A section's set is a bitmap over its range while that costs at most 16
// bytes an id; past that, an open-addressing hash of the ids themselves,
// keyed with the table's secret, at most three quarters full. Every set's words lie in
// one pool: a set that grows where it lies if it is the pool's last (the
// usual case: sections come one after another), and moves to the pool's
// end otherwise. The pool goes back to the system whole when the load is
// done, however many small sets it held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/checks.h"
#include "base/pod_array.h"
#include "table/hash_key.h"
#include "table/probe_count.h"

namespace talvane {

class IdSets {
 public:
  explicit IdSets(const HashKey& key) noexcept : key_(key) {}

  // A new, empty set; its number. Throws std::bad_alloc.
  std::uint32_t Make();

  bool Contains(std::uint32_t set, std::uint32_t id) const noexcept {
    const Set& s = sets_[set];
    if (s.hashed) {
      if (id == kLastId) return s.holds_last_id;
      return pool_[s.first + SlotIndexOf(s, id)] == id + 1;
    }
    const std::uint32_t w = id / 32 - s.base;  // wraps below base
    return w < s.words && ((pool_[s.first + w] >> (id % 32)) & 1u) != 0;
  }

  // Adds `id` unless the set holds it already; returns whether it was
  // added. The set holds `count` ids; `low` and `high` are its bounds with
  // `id` included. Throws std::bad_alloc.
  bool Add(std::uint32_t set, std::uint32_t id, std::uint32_t count, std::uint32_t low, std::uint32_t high);

  void Release() noexcept {
    pool_.clear();
    sets_.clear();
  }

 private:
  static constexpr std::uint32_t kNoBase = UINT32_MAX;
  // A hash slot holds id + 1, 0 when free; the one id that would wrap is
  // kept beside it.
  static constexpr std::uint32_t kLastId = UINT32_MAX;
  struct Set {
    std::size_t first = 0;  // its first word in the pool
    std::size_t words = 0;
    std::uint32_t base = kNoBase;  // bitmap: id / 32 of its first word
    bool hashed = false;
    bool holds_last_id = false;
  };

  // Where, among a hashed set's words, the slot of `id` lies, or the free
  // slot where it would go: an index from the set's first word.
  std::size_t SlotIndexOf(const Set& s, std::uint32_t id) const noexcept {
    TALVANE_ASSERT(s.words != 0 && (s.words & (s.words - 1)) == 0);  // a power of two
    const std::size_t mask = s.words - 1;
    std::size_t i = static_cast<std::size_t>(KeyedMix(id, key_)) & mask;
    CountProbeStep();
    while (pool_[s.first + i] != 0 && pool_[s.first + i] != id + 1) {
      CountProbeStep();
      i = (i + 1) & mask;
    }
    return i;
  }
  // Files `id` in a hashed set; false if it is there already.
  bool InsertHashed(Set& s, std::uint32_t id) noexcept;
  // Gives the set `words` words, its old ones kept at `keep_at` words from
  // its start and the rest zero. Throws std::bad_alloc.
  void Resize(Set& s, std::size_t words, std::size_t keep_at);
  void Cover(Set& s, std::uint32_t id);
  void Rehash(Set& s, std::size_t count);

  HashKey key_;
  PodArray<std::uint32_t> pool_;
  PodArray<Set> sets_;
};

}  // namespace talvane
