#include "resource/resource_file.h"

#include "loader/loader.h"

namespace talvane_cli {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The line walk's sink: the builder, and a record of each line. Offsets
// are taken from the walked buffer, which the builder packs texts into as
// it goes; the same offsets hold in ResourceFile::bytes, a copy made
// before the load.
class LineSink {
 public:
  static constexpr bool kCountLines = true;
  LineSink(ResourceFile& file, talvane::TableBuilder& builder)
      : file_(file), builder_(builder), base_(builder.text().data()) {}

  void OnHeader(const talvane::Line& line, std::string_view name) {
    section_.assign(name);
    Add(line, LineRole::kHeader);
    builder_.OnHeader(line, name);
  }

  void OnEntry(const talvane::Line& line, std::string_view id_text, std::uint32_t id, std::string_view text) {
    const auto text_begin = static_cast<std::size_t>(text.data() - base_);
    const bool live = builder_.OnEntry(line, id_text, id, text);
    const KeyCode key = CodeOf(builder_.current_section(), id);
    ResourceLine& added = Add(line, live ? LineRole::kLiveEntry : LineRole::kDeadEntry);
    added.text_begin = text_begin;
    added.key = key;
    if (!live) return;
    ResourceEntry entry;
    entry.line_index = file_.lines.size() - 1;
    entry.section = section_;
    entry.id = id;
    entry.key = key;
    entry.text = std::string_view(file_.bytes).substr(text_begin, added.end - text_begin);
    // Notes: the unbroken run of prose lines right above the entry.
    std::size_t first = entry.line_index;
    std::uint64_t number = line.number;
    while (first > 0) {
      const ResourceLine& above = file_.lines[first - 1];
      if (above.role != LineRole::kOther || above.number + 1 != number || !in_section_[first - 1]) break;
      const std::string_view note =
          TrimSpaces(std::string_view(file_.bytes).substr(above.begin, above.end - above.begin));
      if (note.empty()) break;
      --first;
      number = above.number;
    }
    for (std::size_t i = first; i < entry.line_index; ++i) {
      const ResourceLine& note = file_.lines[i];
      entry.notes.push_back(TrimSpaces(std::string_view(file_.bytes).substr(note.begin, note.end - note.begin)));
    }
    file_.by_key.emplace(key, file_.entries.size());
    file_.entries.push_back(std::move(entry));
  }

  void OnIgnored(const talvane::Line& line, talvane::IgnoredLine why) {
    Add(line, LineRole::kOther);
    in_section_.back() = why == talvane::IgnoredLine::kNoEquals;
  }
  void OnNul(std::uint64_t, std::uint64_t) noexcept {}

 private:
  ResourceLine& Add(const talvane::Line& line, LineRole role) {
    ResourceLine added;
    added.begin = static_cast<std::size_t>(line.text.data() - base_);
    added.end = added.begin + line.text.size();
    added.number = line.number;
    added.role = role;
    file_.lines.push_back(added);
    in_section_.push_back(false);
    return file_.lines.back();
  }

  ResourceFile& file_;
  talvane::TableBuilder& builder_;
  const char* base_;
  std::string section_;
  std::vector<bool> in_section_;  // per line: a prose line in a section, which may be a note
};

}  // namespace

const ResourceEntry* ResourceFile::Find(std::string_view section, std::uint32_t id) const {
  const auto ref = table.SectionOf(section);
  if (!ref) return nullptr;
  const auto it = by_key.find(CodeOf(*ref, id));
  return it == by_key.end() ? nullptr : &entries[it->second];
}

talvane::LoadStatus LoadResourceFile(FileSource& source, ResourceFile* file) {
  talvane::ByteBuffer buffer;
  if (const auto status = source.Read(&buffer); status != talvane::LoadStatus::kOk) return status;
  if (buffer.size() != 0) file->bytes.assign(buffer.data(), buffer.size());
  return talvane::LoadFromBuffer(std::move(buffer), file->table,
                                 [&](talvane::TableBuilder& builder) { return LineSink(*file, builder); });
}

}  // namespace talvane_cli
