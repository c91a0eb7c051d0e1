// Seeded hashing for the table's open-addressing indexes.
//
// Those indexes probe linearly, so keys that a file's author picked to share
// a slot (ids found by running a fixed hash backwards, say) would make every
// insert walk one long run: a load quadratic in its entries, minutes for a
// file of a few megabytes. Each table therefore mixes its hashes with a seed
// of its own, drawn when the table is made, so that no file can be built in
// advance to collide. Where an entry sits depends on the seed; what the table
// answers never does.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace talvane {

// The murmur3 64-bit finaliser: every input bit reaches every output bit.
constexpr std::uint64_t MixBits(std::uint64_t x) noexcept {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

// A seed no file can know: the clock at nanosecond grain, and an address
// that address-space randomisation moves from run to run.
inline std::uint64_t NewHashSeed() noexcept {
  const int on_stack = 0;
  const auto where = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&on_stack));
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return MixBits(now ^ MixBits(where));
}

// The slot of `value` in a table of mask + 1 slots (a power of two).
inline std::size_t SeededSlot(std::uint64_t value, std::uint64_t seed, std::size_t mask) noexcept {
  return static_cast<std::size_t>(MixBits(value ^ seed)) & mask;
}

}  // namespace talvane
