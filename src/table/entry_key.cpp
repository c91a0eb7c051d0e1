/*
 * Prints a key as text: the folded section name, an underscore, then the id in decimal, as in
 * menu_1.
 */
#include "table/entry_key.h"

namespace talvane {

void AppendFolded(std::string_view name, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + name.size());
  FoldInto(name, out.data() + start);
}

std::string EntryKeyText(const EntryKey& key) {
  std::string text;
  AppendFolded(key.section, text);
  text += '_';
  text += std::to_string(key.id);
  return text;
}

}  // namespace talvane
