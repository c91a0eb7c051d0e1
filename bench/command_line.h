// What the benchmark programs share on their command lines: options of the
// form --name=value, and entry counts as they are written there and in the
// tables, "1k", "100k", "1M", "250000".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane_bench {

inline std::optional<std::uint64_t> ParseCount(std::string_view text) {
  std::uint64_t scale = 1;
  if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) scale = 1000;
  if (!text.empty() && text.back() == 'M') scale = 1000000;
  if (scale != 1) text.remove_suffix(1);
  if (text.empty() || text.size() > 12) return std::nullopt;  // 12 digits cannot overflow
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value * scale;
}

inline std::string CountText(std::uint64_t n) {
  if (n >= 1000000 && n % 1000000 == 0) return std::to_string(n / 1000000) + "M";
  if (n >= 1000 && n % 1000 == 0) return std::to_string(n / 1000) + "k";
  return std::to_string(n);
}

// The value of `arg` when it is --name=value for this name.
inline std::optional<std::string_view> OptionValue(std::string_view arg, std::string_view name) {
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

// "1k,100k,1M": one or more counts above 0, or nothing when any is not.
inline std::optional<std::vector<std::uint64_t>> ParseCountList(std::string_view text) {
  std::vector<std::uint64_t> counts;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const auto n = ParseCount(text.substr(0, comma));
    if (!n || *n == 0) return std::nullopt;
    counts.push_back(*n);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  if (counts.empty()) return std::nullopt;
  return counts;
}

}  // namespace talvane_bench
