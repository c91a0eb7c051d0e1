#include "table/id_set.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace talvane {

std::uint32_t IdSets::Make() {
  if (sets_.size() >= UINT32_MAX - 1) throw std::bad_alloc();
  sets_.push_back(Set{});
  return static_cast<std::uint32_t>(sets_.size() - 1);
}

void IdSets::Add(std::uint32_t set, std::uint32_t id, std::uint32_t count, std::uint32_t low, std::uint32_t high) {
  Set& s = sets_[set];
  if (!s.hashed && std::uint64_t{high} / 64 - low / 64 + 1 > 2 * (std::uint64_t{count} + 1) + 64) Rehash(s, count + 1);
  if (s.hashed) {
    if (2 * (std::size_t{count} + 1) > s.words) Rehash(s, count + 1);
    pool_[s.first + SlotOf(s, id)] = id + std::uint64_t{1};
    return;
  }
  Cover(s, id);
  pool_[s.first + (id / 64 - s.base)] |= std::uint64_t{1} << (id % 64);
}

std::size_t IdSets::MoveToEnd(Set& s, std::size_t words) {
  const std::size_t old_first = s.first;
  const std::size_t first = pool_.size();
  pool_.make_room(first + words);
  pool_.resize_uninitialized(first + words);
  std::memset(pool_.data() + first, 0, words * sizeof(std::uint64_t));
  s.first = first;
  s.words = words;
  return old_first;
}

void IdSets::Cover(Set& s, std::uint32_t id) {
  const std::uint32_t w = id / 64;
  if (s.base == kNoBase) {
    MoveToEnd(s, 1);
    s.base = w;
    return;
  }
  const std::size_t old_words = s.words;
  if (w < s.base) {
    // Room below as well as what is needed, so that falling ids move the
    // words only now and then.
    const std::uint32_t more = std::min(s.base, std::max(s.base - w, static_cast<std::uint32_t>(std::min<std::size_t>(old_words, UINT32_MAX))));
    const std::size_t old_first = MoveToEnd(s, old_words + more);
    std::memcpy(pool_.data() + s.first + more, pool_.data() + old_first, old_words * sizeof(std::uint64_t));
    s.base -= more;
  } else if (w - s.base >= old_words) {
    const std::size_t old_first = MoveToEnd(s, std::max<std::size_t>(w - s.base + 1, 2 * old_words));
    std::memcpy(pool_.data() + s.first, pool_.data() + old_first, old_words * sizeof(std::uint64_t));
  }
}

// To a hash with room for `count` ids at most a quarter full, from the
// bitmap or the smaller hash.
void IdSets::Rehash(Set& s, std::size_t count) {
  const Set old = s;
  MoveToEnd(s, std::bit_ceil(std::max<std::size_t>(16, 4 * count)));
  s.hashed = true;
  for (std::size_t w = 0; w < old.words; ++w) {
    const std::uint64_t word = pool_[old.first + w];
    if (old.hashed) {
      if (word != 0) pool_[s.first + SlotOf(s, static_cast<std::uint32_t>(word - 1))] = word;
      continue;
    }
    for (std::uint64_t bits = word; bits != 0; bits &= bits - 1) {
      const auto id = static_cast<std::uint32_t>((old.base + w) * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
      pool_[s.first + SlotOf(s, id)] = id + std::uint64_t{1};
    }
  }
}

}  // namespace talvane
