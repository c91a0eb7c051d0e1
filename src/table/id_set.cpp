#include "table/id_set.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace talvane {

std::uint32_t IdSets::Make() {
  if (sets_.size() >= UINT32_MAX - 1) throw std::bad_alloc();
  sets_.push_back(Set{});
  return static_cast<std::uint32_t>(sets_.size() - 1);
}

bool IdSets::Add(std::uint32_t set, std::uint32_t id, std::uint32_t count, std::uint32_t low, std::uint32_t high) {
  TALVANE_ASSERT(low <= id && id <= high);
  Set& s = sets_[set];
  // Sixteen bytes an id at most, and a few words for any section.
  if (!s.hashed && std::uint64_t{high} / 32 - low / 32 + 1 > 4 * (std::uint64_t{count} + 1) + 128) Rehash(s, count + 1);
  if (s.hashed) {
    if (4 * (std::size_t{count} + 1) > 3 * s.words) Rehash(s, count + 1);
    TALVANE_ASSERT(4 * (std::size_t{count} + 1) <= 3 * s.words);  // at most three quarters full, never full
    return InsertHashed(s, id);
  }
  Cover(s, id);
  std::uint32_t& word = pool_[s.first + (id / 32 - s.base)];
  const std::uint32_t bit = std::uint32_t{1} << (id % 32);
  if ((word & bit) != 0) return false;
  word |= bit;
  return true;
}

bool IdSets::InsertHashed(Set& s, std::uint32_t id) noexcept {
  if (id == kLastId) return !std::exchange(s.holds_last_id, true);
  std::uint32_t& slot = pool_[s.first + SlotIndexOf(s, id)];
  if (slot == id + 1) return false;
  slot = id + 1;
  return true;
}

void IdSets::Resize(Set& s, std::size_t words, std::size_t keep_at) {
  const std::size_t kept = std::min(s.words, words - keep_at);
  if (s.first + s.words == pool_.size()) {
    // The pool's last set: grown where it lies.
    pool_.make_room(s.first + words);
    pool_.resize_uninitialized(s.first + words);
    std::uint32_t* const at = pool_.data() + s.first;
    std::memmove(at + keep_at, at, kept * sizeof(std::uint32_t));
    std::memset(at, 0, keep_at * sizeof(std::uint32_t));
    std::memset(at + keep_at + kept, 0, (words - keep_at - kept) * sizeof(std::uint32_t));
  } else {
    const std::size_t first = pool_.size();
    pool_.make_room(first + words);
    pool_.resize_uninitialized(first + words);
    std::uint32_t* const at = pool_.data() + first;
    std::memset(at, 0, words * sizeof(std::uint32_t));
    std::memcpy(at + keep_at, pool_.data() + s.first, kept * sizeof(std::uint32_t));
    s.first = first;
  }
  s.words = words;
}

void IdSets::Cover(Set& s, std::uint32_t id) {
  const std::uint32_t w = id / 32;
  if (s.base == kNoBase) {
    Resize(s, 1, 0);
    s.base = w;
  } else if (w < s.base) {
    // Room below as well as what is needed, so that falling ids move the
    // words only now and then.
    const std::size_t more = std::min<std::size_t>(s.base, std::max<std::size_t>(s.base - w, s.words));
    Resize(s, s.words + more, more);
    s.base -= static_cast<std::uint32_t>(more);
  } else if (w - s.base >= s.words) {
    Resize(s, std::max<std::size_t>(w - s.base + 1, 2 * s.words), 0);
  }
}

// To a hash with room for `count` ids at most half full (it grows again at
// three quarters), from the bitmap or the smaller hash: the ids are taken
// out, the set cleared and resized, and the ids put back.
void IdSets::Rehash(Set& s, std::size_t count) {
  PodArray<std::uint32_t> ids;
  ids.make_room(count);
  for (std::size_t w = 0; w < s.words; ++w) {
    const std::uint32_t word = pool_[s.first + w];
    if (s.hashed) {
      if (word != 0) ids.push_back(word - 1);
      continue;
    }
    for (std::uint32_t bits = word; bits != 0; bits &= bits - 1) {
      ids.push_back(static_cast<std::uint32_t>((s.base + w) * 32 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
  }
  std::memset(pool_.data() + s.first, 0, s.words * sizeof(std::uint32_t));
  Resize(s, std::bit_ceil(std::max<std::size_t>(16, 2 * count)), 0);
  s.hashed = true;
  for (const std::uint32_t id : ids) InsertHashed(s, id);
}

}  // namespace talvane
