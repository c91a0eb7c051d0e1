// Section names that share one hash, for tests of a table under names an
// attacker chose.
//
// UnkeyedNameHash is a fixed, unkeyed hash of the kind a table might use
// for its section names: the name, folded, eight bytes at a time through a
// multiply and xor-shift mix. Each of its steps can be run backwards, so
// MakeCollidingNames builds any number of names with one hash value at
// once: it picks the first eight bytes of a 16-byte name and solves for the
// last eight. A table whose probing follows such a hash, seeded or not
// after the fact, files all of them in one run.
//
// FindNamesSharingHash works for any hash, keyed ones included: a birthday
// search, about 2^16 names for a 32-bit value.
//
// Every name made here is one a resource file can hold and a lookup can
// find as it is written: see IsPlainSectionName.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane_test {

namespace unkeyed_name_hash_detail {

inline constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
inline constexpr std::uint64_t kFinalMultiplier = 0xbf58476d1ce4e5b9ull;
inline constexpr std::uint64_t kStart = 0x243f6a8885a308d3ull;

constexpr std::uint64_t Mix(std::uint64_t h) noexcept {
  h *= kMultiplier;
  return h ^ (h >> 31);
}

// Up to eight bytes as a little-endian word, zero-padded, with A-Z folded.
constexpr std::uint64_t FoldedWord(std::string_view bytes) noexcept {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
    word |= std::uint64_t{c} << (8 * i);
  }
  return word;
}

constexpr std::uint32_t Finish(std::uint64_t h) noexcept {
  h ^= h >> 29;
  h *= kFinalMultiplier;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace unkeyed_name_hash_detail

// The hash of a section name without regard to the case of A-Z; no seed.
constexpr std::uint32_t UnkeyedNameHash(std::string_view name) noexcept {
  using namespace unkeyed_name_hash_detail;
  std::uint64_t h = Mix(kStart ^ name.size());
  std::size_t at = 0;
  for (; name.size() - at > 8; at += 8) h = Mix(h ^ FoldedWord(name.substr(at, 8)));
  return Finish(Mix(h ^ FoldedWord(name.substr(at))));
}

// Whether `name` can stand between the brackets of a header and be found
// by a lookup that passes it as it is: no NUL, CR or LF (they end the text
// or the line), no "[", "]" or "=", no A-Z (which would fold, so that two
// names could be one), and no space at either end (lookups trim them).
bool IsPlainSectionName(std::string_view name) noexcept;

// `name` with a-z raised to A-Z: another spelling of the same section.
std::string WithUpperCase(std::string_view name);

// The length of every name MakeCollidingNames makes.
inline constexpr std::size_t kCollidingNameSize = 16;

// `count` distinct plain section names of kCollidingNameSize bytes, all
// with UnkeyedNameHash(name) == hash. The same arguments always give the
// same names, and a shorter list is the start of a longer one, so names
// past the first n of a list collide with those n but are not among them.
// Every name holds a-z bytes (its first eight bytes are lower-case letters),
// so a lookup in other case differs from it. About one try in three gives
// a plain name: 200,000 names take some tens of milliseconds.
std::vector<std::string> MakeCollidingNames(std::size_t count, std::uint32_t hash = 0x7a1a0e5u);

// Two distinct plain section names that `hash` maps to one value, each of
// kCollidingNameSize lower-case letters (so each is its own folded form),
// or nullopt if none of the first `max_names` names share a value. A
// 32-bit hash gives a pair after about 2^16 names, and none within 2^22
// only with odds of about e^-2048.
struct NamePair {
  std::string first;
  std::string second;
};
std::optional<NamePair> FindNamesSharingHash(const std::function<std::uint32_t(std::string_view)>& hash,
                                             std::size_t max_names = std::size_t{1} << 22);

}  // namespace talvane_test
