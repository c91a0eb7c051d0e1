// A small seeded random source for the benchmark's files and queries.
//
// SplitMix64, with ranges taken by remainder (the bias is far below what a
// benchmark could notice): the same seed gives the same bytes on every
// machine and standard library, which the distributions of <random> do not
// promise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvane_bench {

class Random {
 public:
  explicit Random(std::uint64_t seed) noexcept : state_(seed) {}

  std::uint64_t Next() noexcept {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

  // Uniform in [low, high], both included.
  std::uint64_t Between(std::uint64_t low, std::uint64_t high) noexcept {
    const std::uint64_t span = high - low + 1;
    if (span == 0) return Next();  // the whole 64-bit range
    return low + Next() % span;
  }

  // Uniform in [0, size): an index into a container of `size` elements.
  std::size_t Index(std::size_t size) noexcept { return static_cast<std::size_t>(Between(0, size - 1)); }

  // True with probability percent / 100.
  bool Percent(unsigned percent) noexcept { return Between(0, 99) < percent; }

 private:
  std::uint64_t state_;
};

}  // namespace talvane_bench
