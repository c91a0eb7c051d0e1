// The floor: what no loader and no lookup can beat by much.
//
// Load: the file read whole into fresh memory (malloc, then read), plus one
// SSE2 pass that counts its lines (line_count.h), and no table at all. Lookup: an open-addressing hash built before
// any timing from the file's entries, asked with the whole folded key
// ("menu_1") already prepared, so it does no folding, no trimming and no
// key building; each slot keeps the key's hash and its key and text lie
// side by side, so a hit costs the slot and one line of text.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "contenders/contender.h"
#include "line_count.h"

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

// Reads the file whole; returns the byte count, or -1.
inline long long ReadWhole(const char* path, char** out) {
  *out = nullptr;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  long long got = -1;
  if (::fstat(fd, &info) == 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    char* data = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    std::size_t done = 0;
    while (data != nullptr && done < size) {
      const ssize_t n = ::read(fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (data != nullptr && done == size) {
      *out = data;
      got = static_cast<long long>(size);
    } else {
      std::free(data);
    }
  }
  ::close(fd);
  return got;
}

class FloorContender {
 public:
  static constexpr const char* kName = "floor";

  bool Load(const char* path) {
    char* data = nullptr;
    const long long size = ReadWhole(path, &data);
    if (size < 0) return false;
    lines_ = static_cast<std::size_t>(CountLineFeeds(data, data + size));
    std::free(data);
    return true;
  }

  // Builds the ideal hash from (folded key, text) pairs, first one kept.
  template <class Entries>
  void Build(const Entries& entries) {
    std::size_t capacity = 16;
    while (capacity < 2 * entries.size()) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    arena_.clear();
    for (const auto& [key, text] : entries) {
      const std::uint64_t h = HashKey(key.data(), key.size());
      std::size_t i = h & mask_;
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
    for (std::size_t i = h & mask_; slots_[i].key_length != 0; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (Matches(s, h, q.key, q.key_length)) {
        CopyOut(std::string_view(arena_.data() + s.offset + s.key_length, s.text_length), buffer, capacity);
        return 1;
      }
    }
    return CopyDefault(default_text, buffer, capacity);
  }

  void Release() {}
  void Drop() {
    std::vector<Slot>().swap(slots_);
    std::string().swap(arena_);
  }
  std::size_t lines() const { return lines_; }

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
  std::size_t lines_ = 0;
};

}  // namespace talvane_bench
