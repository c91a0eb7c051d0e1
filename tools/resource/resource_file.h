// ResourceFile: one resource file loaded through the library's one load
// path, with where each entry the table keeps was written: the model that
// compare, export and import read.
//
// The table says what a program gets: every entry it keeps, in file order,
// dead lines (later duplicates) left out. Around it the walk notes what a
// command needs to name or rewrite an entry: the section's name as written
// in the header above it (once per header, not per entry), its line and the
// column of its text, and, when asked, the notes above it (export) or every
// entry line with the file's bytes as read (import, which writes the file
// again). A command that watches more of the walk (compare's look-alike
// headers and encodings) gives a LineWatcher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loader/line_walk.h"
#include "platform/load_status.h"
#include "resource/file_source.h"
#include "resource/key_code.h"
#include "table/string_table.h"

namespace talvane_cli {

// An entry the table keeps, where it was written.
struct ResourceEntry {
  talvane::StringTable::SectionRef section = 0;
  std::uint32_t id = 0;
  std::uint32_t header = 0;       // in ResourceFile::headers: its section's name as written above it
  std::uint32_t line = 0;         // its line number
  std::uint32_t text_column = 0;  // the 1-based column of its text (after the first "=")
  std::uint32_t notes_begin = 0;  // [notes_begin, notes_end) in ResourceFile::notes
  std::uint32_t notes_end = 0;
  bool remark = false;  // its id text is a remark (resource/remark.h)
};

// An entry line, live or dead, as bytes [begin, end) of the file without
// its line end. Kept for the import only.
struct EntryLine {
  KeyCode key = 0;  // the key it is filed under
  std::uint32_t begin = 0;
  std::uint32_t text_begin = 0;  // after the first "="
  std::uint32_t end = 0;
  bool live = false;  // the entry a program gets for its key, not a later duplicate
};

// What a command sees of the walk beyond the model: called before the
// builder, which may pack texts over the lines it was given.
class LineWatcher {
 public:
  virtual ~LineWatcher() = default;
  // The whole file, before the walk.
  virtual void OnFile(std::string_view) {}
  virtual void OnEntryLine(const talvane::Line&, std::string_view /*text*/) {}
  virtual void OnIgnoredLine(const talvane::Line&, talvane::IgnoredLine) {}
};

// What to keep beyond the entries.
struct ResourcePlan {
  bool notes = false;  // the notes above each entry
  bool lines = false;  // the file's bytes, every entry line and the index by key
  LineWatcher* watcher = nullptr;
};

struct ResourceFile {
  talvane::StringTable table;
  std::vector<std::string> headers;         // every header's name as written, in file order
  std::vector<std::uint32_t> header_lines;  // the line of each
  std::vector<ResourceEntry> entries;
  std::size_t remark_count = 0;  // entries that are remarks
  KeySet remarks;                // their keys
  // The notes: the lines without "=" right above an entry, spaces at the
  // edges trimmed, in one string.
  std::string note_bytes;
  std::vector<std::uint32_t> note_ends;  // where each note ends in note_bytes
  // With ResourcePlan::lines:
  std::string bytes;  // the whole file
  std::vector<EntryLine> lines;
  std::vector<std::uint32_t> line_of;  // by entry: its line in `lines`
  KeyMap<std::size_t> by_key;          // live entries, by key: the index in `entries`

  std::string_view SectionOf(const ResourceEntry& entry) const { return headers[entry.header]; }
  std::uint64_t HeaderLineOf(const ResourceEntry& entry) const { return header_lines[entry.header]; }
  std::string_view TextOf(const ResourceEntry& entry) const { return *table.FindText(entry.section, entry.id); }
  // An entry's key, line, column and notes are asked of the file that
  // holds it, as its section and text are, whatever of it the file keeps.
  // NOLINTBEGIN(readability-convert-member-functions-to-static)
  KeyCode KeyOf(const ResourceEntry& entry) const { return CodeOf(entry.section, entry.id); }
  std::uint64_t LineNumberOf(const ResourceEntry& entry) const { return entry.line; }
  std::uint64_t TextColumnOf(const ResourceEntry& entry) const { return entry.text_column; }
  std::size_t NoteCount(const ResourceEntry& entry) const { return entry.notes_end - entry.notes_begin; }
  // NOLINTEND(readability-convert-member-functions-to-static)
  std::string_view NoteOf(const ResourceEntry& entry, std::size_t i) const {
    const std::size_t at = entry.notes_begin + i;
    const std::size_t begin = at == 0 ? 0 : note_ends[at - 1];
    return std::string_view(note_bytes).substr(begin, note_ends[at] - begin);
  }
  // With ResourcePlan::lines.
  const EntryLine& LineOf(const ResourceEntry& entry) const {
    return lines[line_of[static_cast<std::size_t>(&entry - entries.data())]];
  }

  // The section a program reaches by `section` (as a host names it, folded
  // as the library folds it).
  std::optional<talvane::StringTable::SectionRef> SectionNamed(std::string_view section) const {
    return table.SectionOf(section);
  }
  // The text a program gets for (section, id), if any.
  std::optional<std::string_view> FindText(std::string_view section, std::uint32_t id) const;
  // The live entry a program gets for (section, id): through the index by
  // key with ResourcePlan::lines, else by a walk over the entries (for a
  // message).
  const ResourceEntry* Find(std::string_view section, std::uint32_t id) const;
};

talvane::LoadStatus LoadResourceFile(FileSource& source, ResourceFile* file, const ResourcePlan& plan = {});

}  // namespace talvane_cli
