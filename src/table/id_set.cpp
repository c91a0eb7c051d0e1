#include "table/id_set.h"

#include <algorithm>
#include <bit>

namespace talvane {

void IdSet::Add(std::uint32_t id, std::uint32_t count, std::uint32_t low, std::uint32_t high, const HashKey& key) {
  if (!hashed_ && std::uint64_t{high} / 64 - low / 64 + 1 > 2 * (std::uint64_t{count} + 1) + 64) {
    MoveToHash(count + 1, key);
  }
  if (hashed_) {
    if (2 * (std::size_t{count} + 1) > words_.size()) MoveToHash(count + 1, key);
    Hash(id, key);
    return;
  }
  Cover(id);
  words_[id / 64 - base_] |= std::uint64_t{1} << (id % 64);
}

void IdSet::Cover(std::uint32_t id) {
  const std::uint32_t w = id / 64;
  if (base_ == kNoBase) {
    base_ = w;
    words_.assign(1, 0);
  } else if (w < base_) {
    // Room below as well as what is needed, so that falling ids move the
    // words only now and then.
    const std::uint32_t more = std::min(base_, std::max(base_ - w, static_cast<std::uint32_t>(words_.size())));
    words_.insert(words_.begin(), more, 0);
    base_ -= more;
  } else if (w - base_ >= words_.size()) {
    words_.resize(std::max<std::size_t>(w - base_ + 1, 2 * words_.size()), 0);
  }
}

// To a hash with room for `count` ids at most a quarter full, from the
// bitmap or the smaller hash.
void IdSet::MoveToHash(std::uint32_t count, const HashKey& key) {
  std::vector<std::uint64_t> old(std::bit_ceil(std::max<std::size_t>(16, 4 * std::size_t{count})), 0);
  old.swap(words_);
  const bool was_hashed = hashed_;
  hashed_ = true;
  for (std::size_t w = 0; w < old.size(); ++w) {
    if (was_hashed) {
      if (old[w] != 0) Hash(static_cast<std::uint32_t>(old[w] - 1), key);
      continue;
    }
    for (std::uint64_t bits = old[w]; bits != 0; bits &= bits - 1) {
      Hash(static_cast<std::uint32_t>((base_ + w) * 64 + static_cast<std::size_t>(std::countr_zero(bits))), key);
    }
  }
}

}  // namespace talvane
