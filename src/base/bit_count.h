// CountBits: the number of bits set in an unsigned word, inline.
//
// std::popcount compiles to a call into libgcc on targets without a
// popcount instruction, and the library's baseline (x86-64 without POPCNT,
// i686) has none; the lookup's bitmap rank and the loader's mark scan each
// count bits on their hot path. This is a handful of inline steps at any
// width, and one instruction where the compiler recognises it.
#pragma once

#include <concepts>

namespace talvane {

template <std::unsigned_integral Word>
constexpr unsigned CountBits(Word word) noexcept {
  constexpr Word kOnes = static_cast<Word>(~Word{0});
  word = static_cast<Word>(word - ((word >> 1) & (kOnes / 3)));
  word = static_cast<Word>((word & (kOnes / 15 * 3)) + ((word >> 2) & (kOnes / 15 * 3)));
  word = static_cast<Word>((word + (word >> 4)) & (kOnes / 255 * 15));
  return static_cast<unsigned>(static_cast<Word>(word * (kOnes / 255)) >> ((sizeof(Word) - 1) * 8));
}

static_assert(CountBits(0u) == 0 && CountBits(~0u) == 32 && CountBits(~0ull) == 64 && CountBits(0x8001u) == 2);

}  // namespace talvane
