// Section names that all share one value of the library's section-name
// hash as it stands today: names a crafted file can use to pile every
// section into one probe run.
//
// The hash has no key, and each of its steps can be run backwards, so a
// 16-byte name is made by picking its first 8 bytes and solving for the
// last 8. The bench keeps its own copy of that hash: it shows how a file
// crafted against it loads, whatever the library hashes with later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvane_bench {

// The section-name hash of today's table (names folded A-Z to a-z first).
std::uint32_t UnkeyedNameHash(std::string_view name);

// Makes the next name of one colliding family: 16 bytes, none of them A-Z,
// NUL, CR, LF, '[', ']' or '=', and no space at either end, so that each
// reads back as written in a header and folds to itself.
class CollidingNames {
 public:
  std::string Next();
  // The hash every name shares.
  std::uint32_t hash() const;

 private:
  std::uint64_t serial_ = 0;
};

}  // namespace talvane_bench
