#include "colliding_names.h"

#include <cstring>

namespace talvane_bench {
namespace {

constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t kInitial = 0x243f6a8885a308d3ull;

std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Up to eight bytes, zero-padded, in the two overlapping loads the hash
// uses (the same value as a plain zero-padded read).
std::uint64_t LoadUpTo8(const char* p, std::size_t n) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

std::uint64_t FoldWord(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t low7 = word & kLow7;
  const std::uint64_t capital = (low7 + 0x3f3f3f3f3f3f3f3full) & ~(low7 + 0x2525252525252525ull) & ~word & kHigh;
  return word | (capital >> 2);
}

std::uint64_t Mix(std::uint64_t h) {
  h *= kGolden;
  return h ^ (h >> 31);
}

// The multiplicative inverse of an odd number modulo 2^64 (Newton's steps
// double the correct low bits each time).
constexpr std::uint64_t Inverse(std::uint64_t odd) {
  std::uint64_t inverse = odd;
  for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}

std::uint64_t UnMix(std::uint64_t y) {
  const std::uint64_t m = y ^ (y >> 31) ^ (y >> 62);
  return m * Inverse(kGolden);
}

std::uint32_t Finish(std::uint64_t h) {
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The state after the last word, which every name of the family reaches.
constexpr std::uint64_t kTargetState = 0x5eed5eed0badc0deull;

bool Acceptable(const char* name, std::size_t n) {
  if (name[0] == ' ' || name[n - 1] == ' ') return false;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if ((c >= 'A' && c <= 'Z') || c == 0 || c == '\r' || c == '\n' || c == '[' || c == ']' || c == '=') return false;
  }
  return true;
}

}  // namespace

std::uint32_t UnkeyedNameHash(std::string_view name) {
  const char* p = name.data();
  std::size_t n = name.size();
  std::uint64_t h = Mix(kInitial ^ n);
  for (; n > 8; p += 8, n -= 8) h = Mix(h ^ FoldWord(Load8(p)));
  h = Mix(h ^ FoldWord(LoadUpTo8(p, n)));
  return Finish(h);
}

std::uint32_t CollidingNames::hash() const { return Finish(kTargetState); }

std::string CollidingNames::Next() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::uint64_t after_length = Mix(kInitial ^ 16u);
  const std::uint64_t wanted_before_last = UnMix(kTargetState);
  for (;;) {
    char name[16];
    std::uint64_t serial = serial_++;
    for (int i = 7; i >= 0; --i, serial /= 36) name[i] = kAlphabet[serial % 36];
    const std::uint64_t last = wanted_before_last ^ Mix(after_length ^ Load8(name));
    std::memcpy(name + 8, &last, 8);
    if (Acceptable(name, sizeof name)) return std::string(name, sizeof name);
  }
}

}  // namespace talvane_bench
