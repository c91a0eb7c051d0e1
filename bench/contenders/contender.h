// What every contender in the benchmark provides. The harness is a template
// over these, so no virtual call stands between a contender and its timing
// loop (Talvane itself is called through its shared library, as a host
// calls it).
//
//   static constexpr const char* kName;
//   bool Load(const char* path);        // path to ready table; false on failure
//   int Find(const Query&, char* buffer, std::uint32_t capacity, const char* default_text);
//                                       // 1 found / 0 not, copying as GetResourceString does
//   void Release();                     // frees the table
//
// Peers that key by text use query.id_text (prepared before timing) and
// fold the section name themselves; none of them trims it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "queries.h"

namespace talvane_bench {

// The copy rule of GetResourceString, for the contenders that have no copy
// of their own.
inline void CopyOut(std::string_view text, char* buffer, std::uint32_t capacity) {
  if (buffer == nullptr || capacity == 0) return;
  const std::size_t n = text.size() < capacity ? text.size() : capacity - 1u;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

inline int CopyDefault(const char* default_text, char* buffer, std::uint32_t capacity) {
  if (default_text != nullptr) CopyOut(default_text, buffer, capacity);
  return 0;
}

inline void AppendFoldedName(std::string& out, std::string_view name) {
  for (char c : name) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// A lookup in a map under the printed key ("menu_1"), built in `key`, which
// the caller keeps between calls so that a lookup does not allocate.
template <class Map>
int FindByPrintedKey(const Map& map, std::string& key, const Query& q, char* buffer, std::uint32_t capacity,
                     const char* default_text) {
  key.clear();
  AppendFoldedName(key, q.section);
  key += '_';
  key += q.id_text;
  const auto it = map.find(key);
  if (it == map.end()) return CopyDefault(default_text, buffer, capacity);
  CopyOut(it->second, buffer, capacity);
  return 1;
}

}  // namespace talvane_bench
