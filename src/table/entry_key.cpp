#include "table/entry_key.h"

namespace talvane {

void AppendFolded(std::string_view name, std::string& out) {
  const std::size_t start = out.size();
  out.append(name);
  for (std::size_t i = start; i < out.size(); ++i) {
    out[i] = static_cast<char>(FoldAscii(static_cast<unsigned char>(out[i])));
  }
}

std::string EntryKeyText(const EntryKey& key) {
  std::string text;
  AppendFolded(key.section, text);
  text += '_';
  text += std::to_string(key.id);
  return text;
}

}  // namespace talvane
