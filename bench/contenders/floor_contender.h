// The floor: what no loader and no lookup can beat by much.
//
// Load: the file read whole into fresh memory (malloc, then read), plus one
// SSE2 pass that counts its lines (line_count.h), and no table at all; the
// buffer is given back by Release(), outside the timed span.
// Lookup: the ideal hash (ideal_hash.h).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "contenders/contender.h"
#include "contenders/floor_buffer.h"
#include "contenders/ideal_hash.h"
#include "line_count.h"

namespace talvane_bench {

// Reads the file whole into `buffer`; returns the byte count, or -1. The
// buffer keeps the bytes until its Release(), which the caller makes
// outside the timing (a failed read gives it back at once).
template <class Memory>
long long ReadWhole(const char* path, FloorBuffer<Memory>& buffer) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  long long got = -1;
  if (::fstat(fd, &info) == 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    char* data = buffer.Take(size);
    std::size_t done = 0;
    while (data != nullptr && done < size) {
      const ssize_t n = ::read(fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (data != nullptr && done == size) {
      got = static_cast<long long>(size);
    } else {
      buffer.Release();
    }
  }
  ::close(fd);
  return got;
}

// The floor's timed span: read whole, then count the line feeds. Returns
// the line count, or -1; the bytes stay in `buffer`.
template <class Memory>
long long ReadAndCount(const char* path, FloorBuffer<Memory>& buffer) {
  const long long size = ReadWhole(path, buffer);
  if (size < 0) return -1;
  return CountLineFeeds(buffer.data(), buffer.data() + size);
}

class FloorContender {
 public:
  static constexpr const char* kName = "floor";

  // Timed: the read and the count only. The buffer is held until
  // Release(), which is not timed, as ReleaseTalvane is not.
  bool Load(const char* path) {
    const long long lines = ReadAndCount(path, buffer_);
    if (lines < 0) return false;
    lines_ = static_cast<std::size_t>(lines);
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

  void Release() { buffer_.Release(); }
  void Drop() { ideal_.Drop(); }
  std::size_t lines() const { return lines_; }

 private:
  IdealHash ideal_;
  FloorBuffer<> buffer_;
  std::size_t lines_ = 0;
};

}  // namespace talvane_bench
