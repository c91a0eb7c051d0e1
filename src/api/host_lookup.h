// How a host's lookup finds its text: the section argument loses its
// leading and trailing spaces, and the rest forms the same entry key that
// the loader filed the text under. The exports and `talvane get` share it,
// so the tool answers exactly as a host is answered.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "table/entry_key.h"
#include "table/string_table.h"

namespace talvane {

// The section argument without leading and trailing spaces (0x20 only).
inline std::string_view TrimSpaces(const char* text) noexcept {
  while (*text == ' ') ++text;
  std::size_t n = std::strlen(text);
  while (n != 0 && text[n - 1] == ' ') --n;
  return std::string_view(text, n);
}

// The NUL-terminated text filed under (section, id), as GetResourceString
// finds it, or null.
inline const char* FindForHost(const StringTable& table, const char* section, std::uint32_t id) noexcept {
  return table.Find(BuildEntryKey(TrimSpaces(section), id));
}

}  // namespace talvane
