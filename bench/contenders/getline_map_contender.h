// The plain baseline: std::getline over an ifstream, every entry in a
// std::map under its printed key ("menu_1"), first one kept. It reads the
// format's rules the simple way (LF and CR LF line ends, which is what the
// benchmark's files have).
#pragma once

#include <fstream>
#include <map>
#include <string>

#include "contenders/contender.h"

namespace talvane_bench {

// The id text read as atoi reads it, wrapping in 32 bits.
inline std::uint32_t AtoiId(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  return negative ? 0u - value : value;
}

// Calls on_entry(key, text) for every entry line of the file at `path`,
// in file order, duplicates included. False when the file cannot be read.
template <class OnEntry>
bool ForEachEntry(const char* path, OnEntry&& on_entry) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  std::string section;  // folded
  bool in_section = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(' ');
    if (line[first] == '[' && line[last] == ']' && last > first) {
      section.clear();
      AppendFoldedName(section, std::string_view(line).substr(first + 1, last - first - 1));
      in_section = true;
      continue;
    }
    const std::size_t equals = line.find('=', first);
    if (!in_section || equals == std::string::npos) continue;
    std::string key = section;
    key += '_';
    key += std::to_string(AtoiId(std::string_view(line).substr(first, equals - first)));
    on_entry(std::move(key), line.substr(equals + 1));
  }
  return true;
}

class GetlineMapContender {
 public:
  static constexpr const char* kName = "getline+map";

  bool Load(const char* path) {
    return ForEachEntry(path,
                        [this](std::string key, std::string text) { map_.emplace(std::move(key), std::move(text)); });
  }

  int Find(const Query& q, char* buffer, std::uint32_t capacity, const char* default_text) const {
    return FindByPrintedKey(map_, key_, q, buffer, capacity, default_text);
  }

  void Release() { std::map<std::string, std::string>().swap(map_); }

 private:
  std::map<std::string, std::string> map_;
  mutable std::string key_;  // reused, so a lookup does not allocate
};

}  // namespace talvane_bench
