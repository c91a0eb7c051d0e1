// The keyed hash of a section name: SipHash-1-3 of its folded bytes.
//
// A section name comes from the file, so its hash must not be something a
// file's author can aim at. SipHash takes the table's secret key into its
// state before the first byte and mixes it through every round, so names
// that share a hash under one key share nothing under another, and no file
// can be built to collide. One compression round per eight bytes keeps it
// cheap: a lookup hashes its name every time.
#pragma once

#include <cstdint>
#include <string_view>

#include "table/entry_key.h"
#include "table/hash_key.h"

namespace talvane {

namespace section_hash_detail {

constexpr std::uint64_t Rotate(std::uint64_t x, int bits) noexcept { return (x << bits) | (x >> (64 - bits)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void Round() noexcept {
    v0 += v1;
    v1 = Rotate(v1, 13);
    v1 ^= v0;
    v0 = Rotate(v0, 32);
    v2 += v3;
    v3 = Rotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotate(v1, 17);
    v1 ^= v2;
    v2 = Rotate(v2, 32);
  }
  void Absorb(std::uint64_t word) noexcept {
    v3 ^= word;
    Round();
    v0 ^= word;
  }
};

}  // namespace section_hash_detail

// The hash of `name` under `key`, taken over its folded bytes, so that
// names that differ only in the case of A-Z hash alike. The last word
// carries the name's length in its top byte, as SipHash's last block does.
inline std::uint64_t HashSectionName(std::string_view name, const HashKey& key) noexcept {
  using namespace entry_key_detail;
  using section_hash_detail::SipState;
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull, key.k0 ^ 0x6c7967656e657261ull,
             key.k1 ^ 0x7465646279746573ull};
  const char* p = name.data();
  std::size_t n = name.size();
  for (; n >= 8; p += 8, n -= 8) s.Absorb(FoldWord(Load8(p)));
  s.Absorb(FoldWord(LoadUpTo8(p, n)) | (static_cast<std::uint64_t>(name.size()) << 56));
  s.v2 ^= 0xff;
  s.Round();
  s.Round();
  s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace talvane
