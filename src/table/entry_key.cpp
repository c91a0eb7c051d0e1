#include "table/entry_key.h"

#include <cstring>

namespace talvane {

std::uint32_t HashFoldedName(std::string_view name) noexcept {
  // FNV-1a: section names are short and few, so a byte loop is plenty.
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= FoldAscii(static_cast<unsigned char>(c));
    hash *= 16777619u;
  }
  return hash;
}

bool FoldedNameEquals(std::string_view name, std::string_view folded) noexcept {
  if (name.size() != folded.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (FoldAscii(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(folded[i])) return false;
  }
  return true;
}

void AppendFolded(std::string_view name, std::string& out) {
  const std::size_t start = out.size();
  out.append(name);
  for (std::size_t i = start; i < out.size(); ++i) {
    out[i] = static_cast<char>(FoldAscii(static_cast<unsigned char>(out[i])));
  }
}

EntryKey BuildEntryKey(std::string_view section, std::uint32_t id) noexcept {
  return EntryKey{section, id, HashFoldedName(section)};
}

std::string EntryKeyText(const EntryKey& key) {
  std::string text;
  AppendFolded(key.section, text);
  text += '_';
  text += std::to_string(key.id);
  return text;
}

}  // namespace talvane
