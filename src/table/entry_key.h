// Entry keys: how a section name and an id become the key of one text.
//
// A text is filed under the lower-cased section name and its id, the key
// that "%s_%u" would print ("menu_1"). The rule is one-to-one in
// (folded name, id): the id is all digits after the last underscore, so two
// keys are equal exactly when the names are equal without regard to ASCII
// case and the ids are equal. The table therefore keeps the pair instead of
// the printed text: no work area, no length limit, no key ever cut.
//
// Only the ASCII capitals A-Z fold; every other byte, 0x80 and above
// included, is compared as it is. No locale takes part.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace talvane {

constexpr unsigned char FoldAscii(unsigned char c) noexcept {
  return static_cast<unsigned char>(c - 'A') < 26u ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The key of one entry. `section` is the name as the caller gave it (not
// folded, not trimmed: trimming is the lookup's business, and the loader
// never trims).
struct EntryKey {
  std::string_view section;
  std::uint32_t id = 0;
};

// Section names are folded, hashed and compared eight bytes at a time, and
// inline: a lookup does all three for its name, and byte loops behind calls
// would cost more than the table's own memory accesses on a warm table.
// (The hash is the table's: table/section_hash.h.)
namespace entry_key_detail {

// Up to eight bytes from p (n <= 8), zero-padded, read without going past
// p + n: two overlapping loads, whose common bytes agree.
inline std::uint64_t LoadUpTo8(const char* p, std::size_t n) noexcept {
  if (n >= 4) {
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    return std::uint64_t{low} | (std::uint64_t{high} << ((n - 4) * 8));
  }
  if (n == 0) return 0;
  const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
  return byte(0) | (byte(n / 2) << (n / 2 * 8)) | (byte(n - 1) << ((n - 1) * 8));
}

inline std::uint64_t Load8(const char* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// FoldAscii on each byte of a word: A-Z (and only they) gain 0x20.
inline std::uint64_t FoldWord(std::uint64_t word) noexcept {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t low7 = word & kLow7;
  const std::uint64_t at_least_a = low7 + 0x3f3f3f3f3f3f3f3full;         // top bit: byte >= 'A'
  const std::uint64_t beyond_z = low7 + 0x2525252525252525ull;           // top bit: byte > 'Z'
  const std::uint64_t capital = at_least_a & ~beyond_z & ~word & kHigh;  // and below 0x80
  return word | (capital >> 2);
}

}  // namespace entry_key_detail

// Whether `name`, folded, equals the NUL-terminated `folded`. Reads of
// `folded` go at most to the end of the eight-byte word that holds its NUL:
// the store of folded names keeps eight bytes of padding after the last.
inline bool FoldedNameEquals(std::string_view name, const char* folded) noexcept {
  using namespace entry_key_detail;
  const char* a = name.data();
  std::size_t n = name.size();
  // No byte of a section name is NUL, and folding makes none, so a word of
  // `folded` that holds its NUL never matches.
  for (; n >= 8; a += 8, folded += 8, n -= 8) {
    if (FoldWord(Load8(a)) != Load8(folded)) return false;
  }
  return FoldWord(LoadUpTo8(a, n)) == LoadUpTo8(folded, n) && folded[n] == '\0';
}

// Writes the folded form of `name` to `out` (name.size() bytes).
inline void FoldInto(std::string_view name, char* out) noexcept {
  for (const char c : name) *out++ = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
}

inline EntryKey BuildEntryKey(std::string_view section, std::uint32_t id) noexcept { return EntryKey{section, id}; }

}  // namespace talvane
