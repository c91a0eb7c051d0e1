// A deliberately naive model of the resource file format and of the lookup,
// for comparing with the library.
//
// It is written to be checked by eye against the rules, not to be fast:
// every entry sits in a std::map under its printed key ("menu_1"), keys are
// made by string concatenation, lines are copied into strings, and each rule
// of the format is one line of code. Nothing here shares code or ideas with
// the library beyond the rules themselves.
//
//   talvane_model::Table table = talvane_model::Load(file_bytes);
//   int32_t found = talvane_model::GetResourceString(&table, "Menu", 1, buffer, capacity, "?");
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace talvane_model {

// Every entry of one file: entry key -> text.
using Table = std::map<std::string, std::string>;

// Section names fold the capitals A-Z to a-z; every other byte stays.
inline std::string LowerCaseAscii(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// The key "%s_%u" prints: folded name, underscore, id in unsigned decimal.
inline std::string EntryKey(const std::string& section, std::uint32_t id) {
  return LowerCaseAscii(section) + "_" + std::to_string(id);
}

// An id text becomes an id: skip white space, take one sign, take digits,
// all modulo 2^32.
inline std::uint32_t IdFromText(const std::string& text) {
  const std::string white_space = " \t\n\v\f\r";
  const std::uint64_t modulus = 4294967296u;
  std::size_t at = 0;
  while (at < text.size() && white_space.find(text[at]) != std::string::npos) at++;
  bool minus = false;
  if (at < text.size() && text[at] == '-') {
    minus = true;
    at++;
  } else if (at < text.size() && text[at] == '+') {
    at++;
  }
  std::uint64_t value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = (value * 10 + static_cast<std::uint64_t>(text[at] - '0')) % modulus;
    at++;
  }
  if (minus) value = (modulus - value) % modulus;
  return static_cast<std::uint32_t>(value);
}

// The lines of a file: the text stops at the first NUL and is cut at every
// CR and LF; the empty pieces between cuts are no lines at all.
inline std::vector<std::string> Lines(std::string_view file) {
  const std::string text(file.substr(0, file.find('\0')));
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Reads a whole resource file, given as its bytes.
inline Table Load(std::string_view file) {
  Table table;
  bool in_section = false;
  std::string section;
  for (const std::string& raw : Lines(file)) {
    const std::size_t first = raw.find_first_not_of(' ');
    if (first == std::string::npos) continue;  // nothing but spaces
    const std::string line = raw.substr(first);
    const std::size_t last = line.find_last_not_of(' ');
    const bool is_header = line[0] == '[' && line[last] == ']';
    if (is_header) {
      section = line.substr(1, last - 1);
      in_section = true;
      continue;
    }
    if (!in_section) continue;  // before the first header
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;  // no "=": not an entry
    const std::string id_text = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    table.emplace(EntryKey(section, IdFromText(id_text)), value);  // emplace keeps an existing key: first wins
  }
  return table;
}

// A lookup's section argument loses its leading and trailing spaces (0x20).
inline std::string TrimSpaces(std::string name) {
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// As much of `text` as fits before a terminator; nothing at capacity 0.
inline void CopyByRule(const std::string& text, char* buffer, std::uint32_t capacity) {
  if (buffer == nullptr) return;
  if (capacity == 0) return;
  std::size_t n = text.size();
  if (n > capacity - 1) n = capacity - 1;
  for (std::size_t i = 0; i < n; i++) buffer[i] = text[i];
  buffer[n] = '\0';
}

// The lookup, with a null table standing for a null handle.
inline std::int32_t GetResourceString(const Table* table, const char* section, std::uint32_t id, char* buffer,
                                      std::uint32_t capacity, const char* default_text) {
  if (table == nullptr) return 0;
  if (section == nullptr) return 0;
  const std::string key = EntryKey(TrimSpaces(section), id);
  const auto found = table->find(key);
  if (found != table->end()) {
    CopyByRule(found->second, buffer, capacity);
    return 1;
  }
  if (default_text != nullptr) CopyByRule(default_text, buffer, capacity);
  return 0;
}

}  // namespace talvane_model
