// ASCII case, for names that are ASCII by definition (encodings,
// charsets, languages): no locale is asked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talvane_cli {

constexpr bool IsAsciiLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr char ToAsciiUpper(char c) noexcept { return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// `text` with a-z made A-Z; every other byte as it is.
inline std::string ToAsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ToAsciiUpper(c);
  return upper;
}

// Whether `a` and `b` are the same but for ASCII case.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToAsciiUpper(a[i]) != ToAsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace talvane_cli
