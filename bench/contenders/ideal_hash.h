// The ideal hash: the lookup floor. An open-addressing hash built before
// any timing from a file's entries, asked with the whole folded key
// ("menu_1") already prepared, so it does no folding, no trimming and no
// key building; each slot keeps the key's hash, and key and text lie side
// by side, so a hit costs the slot and one line of text. Portable: the
// Linux and the Windows benchmark measure lookups against the same one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "contenders/contender.h"

namespace talvane_bench {

// A fast 64-bit hash of a short text, eight bytes at a time.
inline std::uint64_t HashKey(const char* p, std::size_t n) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  h = (h ^ w) * 0x94d049bb133111ebull;
  return h ^ (h >> 32);
}

class IdealHash {
 public:
  // Builds the hash from (folded key, text) pairs, first one kept.
  template <class Entries>
  void Build(const Entries& entries) {
    std::size_t capacity = 16;
    while (capacity < 2 * entries.size()) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    arena_.clear();
    for (const auto& [key, text] : entries) {
      const std::uint64_t h = HashKey(key.data(), key.size());
      std::size_t i = static_cast<std::size_t>(h) & mask_;
      bool present = false;
      for (; slots_[i].key_length != 0; i = (i + 1) & mask_) {
        if (Matches(slots_[i], h, key.data(), key.size())) {
          present = true;
          break;
        }
      }
      if (present) continue;
      slots_[i] = Slot{static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(arena_.size()),
                       static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(text.size())};
      arena_.append(key);
      arena_.append(text);
    }
  }

  int Find(const Query& q, char* buffer, std::uint32_t capacity, const char* default_text) const {
    const std::uint64_t h = HashKey(q.key, q.key_length);
    for (std::size_t i = static_cast<std::size_t>(h) & mask_; slots_[i].key_length != 0; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (Matches(s, h, q.key, q.key_length)) {
        CopyOut(std::string_view(arena_.data() + s.offset + s.key_length, s.text_length), buffer, capacity);
        return 1;
      }
    }
    return CopyDefault(default_text, buffer, capacity);
  }

  void Drop() {
    std::vector<Slot>().swap(slots_);
    std::string().swap(arena_);
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;      // key, then text, in arena_
    std::uint32_t key_length = 0;  // 0: free (no key is empty)
    std::uint32_t text_length = 0;
  };
  bool Matches(const Slot& s, std::uint64_t h, const char* key, std::size_t n) const {
    return s.hash == static_cast<std::uint32_t>(h) && s.key_length == n &&
           std::memcmp(arena_.data() + s.offset, key, n) == 0;
  }

  std::vector<Slot> slots_;
  std::string arena_;
  std::size_t mask_ = 0;
};

}  // namespace talvane_bench
