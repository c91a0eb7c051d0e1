// The secret that keys a table's hashes.
//
// The table's indexes probe linearly, so names or ids that a file's author
// picked to share a slot would make every insert walk one long run: a load
// quadratic in its entries, minutes for a file of a few megabytes. Every
// table therefore draws a key of its own when it is made, and every hash it
// takes is keyed with it in every round, so no file can be built in advance
// to collide. Where an entry sits depends on the key; what the table
// answers never does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvane {

struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// 128 bits from the system's random source (getrandom on Linux, rand_s on
// Windows, which msvcrt.dll serves); should that fail, from the clock, the
// process and an address that address-space randomisation moves.
HashKey NewHashKey() noexcept;

// The murmur3 64-bit finaliser: every input bit reaches every output bit.
constexpr std::uint64_t MixBits(std::uint64_t x) noexcept {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

// A keyed hash of a 64-bit value: the key enters both rounds.
constexpr std::uint64_t KeyedMix(std::uint64_t value, const HashKey& key) noexcept {
  return MixBits(MixBits(value ^ key.k0) ^ key.k1);
}

// Mixes what a process can see of its own moment: the fallback key.
std::uint64_t MomentEntropy() noexcept;

}  // namespace talvane
