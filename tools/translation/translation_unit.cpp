/*
 * Joins a section and an id into one context string and splits such a string back, refusing any
 * form that ContextOf would not write.
 */
#include "translation/translation_unit.h"

#include <charconv>

namespace talvane_cli {

std::string ContextOf(std::string_view section, std::uint32_t id) {
  std::string context = "[";
  context.append(section);
  context += ']';
  // Room for the largest id, 4294967295, so to_chars cannot fail.
  char digits[10];
  const auto result = std::to_chars(digits, digits + sizeof digits, id);
  context.append(digits, result.ptr);
  return context;
}

std::optional<EntryName> ParseContext(std::string_view context) {
  const std::size_t close = context.rfind(']');
  if (context.empty() || context.front() != '[' || close == std::string_view::npos) return std::nullopt;
  const std::string_view digits = context.substr(close + 1);
  // Each id has one spelling: "[Menu]0" is read, "[Menu]01" is not. At most ten digits also keep
  // the 64-bit sum from wrapping before its range is tested.
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  std::uint64_t id = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (id > UINT32_MAX) return std::nullopt;
  return EntryName{std::string(context.substr(1, close - 1)), static_cast<std::uint32_t>(id)};
}

}  // namespace talvane_cli
