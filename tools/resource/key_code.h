// KeyCode: an entry key as one table tells it apart, (section, id), in one
// number; and KeySet and KeyMap, the only hash sets and maps the tool
// keeps of what a file's author chose (ids, keys, section refs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "table/hash_key.h"
#include "table/string_table.h"

namespace talvane_cli {

using KeyCode = std::uint64_t;

inline KeyCode CodeOf(talvane::StringTable::SectionRef section, std::uint32_t id) noexcept {
  return (static_cast<KeyCode>(section) << 32) | id;
}

// The hash for a set or map of keys that a file's author chose. The
// standard library's hash of an integer is the integer itself, so ids that
// are all multiples of the bucket count would share one bucket and make
// every insert and lookup walk all of them: one section of 40,000 such ids
// made export take seconds where it takes hundredths. Keyed as the
// library's tables are, with a key drawn for each set, no file can be
// built to collide. Use it through KeySet and KeyMap; .ci/steps/lint.sh
// refuses a std::unordered_set or std::unordered_map in tools/ without it.
class KeyCodeHash {
 public:
  KeyCodeHash() noexcept : key_(talvane::NewHashKey()) {}
  std::size_t operator()(KeyCode code) const noexcept {
    return static_cast<std::size_t>(talvane::KeyedMix(code, key_));
  }

 private:
  talvane::HashKey key_;
};

using KeySet = std::unordered_set<KeyCode, KeyCodeHash>;
template <class Value>
using KeyMap = std::unordered_map<KeyCode, Value, KeyCodeHash>;

}  // namespace talvane_cli
