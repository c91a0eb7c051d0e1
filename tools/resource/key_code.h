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
//
// Only where each run of 4096 codes lands is keyed; within a run a code
// keeps its distance to the others. A file's ids mostly come in runs, and
// the map's buckets are then visited in order as they are filled and
// looked up, as under the standard hash: hashed whole, every access was a
// cache miss, and export and import of a million entries took 1.3 and 1.5
// times as long. Two codes of one run never share a bucket once the map
// has more than 4096, and where codes of different runs land no file can
// foresee.
class KeyCodeHash {
 public:
  KeyCodeHash() noexcept : key_(talvane::NewHashKey()) {}
  std::size_t operator()(KeyCode code) const noexcept {
    return static_cast<std::size_t>((talvane::KeyedMix(code >> kRunBits, key_) << kRunBits) |
                                    (code & ((KeyCode{1} << kRunBits) - 1)));
  }

 private:
  static constexpr int kRunBits = 12;
  talvane::HashKey key_;
};

using KeySet = std::unordered_set<KeyCode, KeyCodeHash>;
template <class Value>
using KeyMap = std::unordered_map<KeyCode, Value, KeyCodeHash>;

}  // namespace talvane_cli
