// ResourceFile: a resource file loaded through the library's one load path,
// with every line the walk saw, for the translation commands.
//
// export needs the entries exactly as a program gets them (the table the
// library makes, in file order, dead lines left out) with what surrounds
// them: the section as written, the notes above each entry. import needs
// every line as it stands in the file, to write the file again with only
// the live entries' texts changed. Both come from one walk, through a sink
// around the table builder, as dump and compare see the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/load_status.h"
#include "resource/file_source.h"
#include "resource/key_code.h"
#include "table/string_table.h"

namespace talvane_cli {

enum class LineRole {
  kHeader,
  kLiveEntry,  // the entry a program gets for its key
  kDeadEntry,  // an entry line the table dropped: a later duplicate
  kOther,      // ignored: blank, prose, anything before the first header
};

// One line as the walk gave it: bytes [begin, end) of the file, without
// its line end. Empty lines (between two line ends) are not listed.
struct ResourceLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint64_t number = 0;
  LineRole role = LineRole::kOther;
  std::size_t text_begin = 0;  // entries: where the text (after the first "=") starts
  KeyCode key = 0;             // entries: the key it is filed under
};

// A live entry, in file order.
struct ResourceEntry {
  std::size_t line_index = 0;  // in ResourceFile::lines
  std::string section;         // as written in the header above it
  std::uint32_t id = 0;
  KeyCode key = 0;
  std::string_view text;                // in ResourceFile::bytes
  std::vector<std::string_view> notes;  // the lines without "=" right above it, spaces at the edges trimmed
};

struct ResourceFile {
  std::string bytes;  // the whole file
  std::vector<ResourceLine> lines;
  std::vector<ResourceEntry> entries;
  talvane::StringTable table;
  KeyMap<std::size_t> by_key;  // live entries, by key: the index in `entries`

  const ResourceLine& LineOf(const ResourceEntry& entry) const { return lines[entry.line_index]; }
  std::uint64_t LineNumberOf(const ResourceEntry& entry) const { return LineOf(entry).number; }
  // The 1-based column of the entry's text.
  std::uint64_t TextColumnOf(const ResourceEntry& entry) const {
    return LineOf(entry).text_begin - LineOf(entry).begin + 1;
  }

  // The live entry a program gets for `section` (as a host names it,
  // folded as the library folds it) and `id`.
  const ResourceEntry* Find(std::string_view section, std::uint32_t id) const;
};

talvane::LoadStatus LoadResourceFile(FileSource& source, ResourceFile* file);

}  // namespace talvane_cli
