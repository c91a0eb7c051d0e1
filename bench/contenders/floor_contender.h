// The floor: what no loader and no lookup can beat by much.
//
// Load: the file read whole into fresh memory (malloc, then read), plus one
// SSE2 pass that counts its lines (line_count.h), and no table at all.
// Lookup: the ideal hash (ideal_hash.h).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "contenders/contender.h"
#include "contenders/ideal_hash.h"
#include "line_count.h"

namespace talvane_bench {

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

  // The ideal hash, built from (folded key, text) pairs before any timing.
  template <class Entries>
  void Build(const Entries& entries) {
    ideal_.Build(entries);
  }
  int Find(const Query& q, char* buffer, std::uint32_t capacity, const char* default_text) const {
    return ideal_.Find(q, buffer, capacity, default_text);
  }

  void Release() {}
  void Drop() { ideal_.Drop(); }
  std::size_t lines() const { return lines_; }

 private:
  IdealHash ideal_;
  std::size_t lines_ = 0;
};

}  // namespace talvane_bench
