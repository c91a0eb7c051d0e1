#include "resource/resource_file.h"

#include "loader/table_builder.h"
#include "resource/remark.h"

namespace talvane_cli {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Offsets, lines and columns of a file, which the load keeps below 4 GiB.
std::uint32_t Narrow(std::uint64_t value) noexcept { return static_cast<std::uint32_t>(value); }

// The line walk's sink: the builder, and a record of each entry it keeps.
// Offsets are taken from the walked buffer, which the builder packs texts
// into as it goes; the same offsets hold in ResourceFile::bytes, a copy
// made before the walk.
class ResourceSink {
 public:
  static constexpr bool kCountLines = true;
  ResourceSink(ResourceFile& file, talvane::TableBuilder& builder, const ResourcePlan& plan)
      : file_(file), builder_(builder), plan_(plan), base_(builder.text().data()) {}

  void OnHeader(const talvane::Line& line, std::string_view name) {
    file_.headers.emplace_back(name);
    file_.header_lines.push_back(Narrow(line.number));
    ClearNotes();
    builder_.OnHeader(line, name);
  }

  void OnEntry(const talvane::Line& line, std::string_view id_text, std::uint32_t id, std::string_view text) {
    // All before the builder may pack over the line.
    if (plan_.watcher != nullptr) plan_.watcher->OnEntryLine(line, text);
    const auto begin = static_cast<std::size_t>(line.text.data() - base_);
    const auto text_begin = static_cast<std::size_t>(text.data() - base_);
    const bool remark = IsRemarkIdText(id_text);
    const bool notes_above = !run_ends_.empty() && run_last_ + 1 == line.number;
    const bool live = builder_.OnEntry(line, id_text, id, text);
    const talvane::StringTable::SectionRef section = builder_.current_section();
    if (plan_.lines) {
      file_.lines.push_back(
          {CodeOf(section, id), Narrow(begin), Narrow(text_begin), Narrow(begin + line.text.size()), live});
    }
    if (!live) {
      ClearNotes();
      return;
    }
    ResourceEntry entry;
    entry.section = section;
    entry.id = id;
    entry.header = Narrow(file_.headers.size() - 1);
    entry.line = Narrow(line.number);
    entry.text_column = Narrow(text_begin - begin + 1);
    entry.remark = remark;
    entry.notes_begin = entry.notes_end = Narrow(file_.note_ends.size());
    if (notes_above) {
      const std::size_t at = file_.note_bytes.size();
      file_.note_bytes.append(run_);
      for (const std::size_t end : run_ends_) file_.note_ends.push_back(Narrow(at + end));
      entry.notes_end = Narrow(file_.note_ends.size());
    }
    ClearNotes();
    if (remark) {
      ++file_.remark_count;
      file_.remarks.insert(CodeOf(section, id));
    }
    if (plan_.lines) {
      file_.line_of.push_back(Narrow(file_.lines.size() - 1));
      file_.by_key.emplace(CodeOf(section, id), file_.entries.size());
    }
    file_.entries.push_back(entry);
  }

  void OnIgnored(const talvane::Line& line, talvane::IgnoredLine why) {
    if (plan_.watcher != nullptr) plan_.watcher->OnIgnoredLine(line, why);
    if (!plan_.notes) return;
    // Notes: the unbroken run of prose lines of a section right above an
    // entry; a blank line, or one of only spaces, breaks it.
    const std::string_view note = TrimSpaces(line.text);
    if (why != talvane::IgnoredLine::kNoEquals || note.empty()) {
      ClearNotes();
      return;
    }
    if (!run_ends_.empty() && run_last_ + 1 != line.number) ClearNotes();
    run_.append(note);
    run_ends_.push_back(run_.size());
    run_last_ = line.number;
  }
  void OnNul(std::uint64_t, std::uint64_t) noexcept {}

 private:
  void ClearNotes() noexcept {
    run_.clear();
    run_ends_.clear();
  }

  ResourceFile& file_;
  talvane::TableBuilder& builder_;
  const ResourcePlan& plan_;
  const char* base_;
  std::string run_;                    // the notes since the last line that was none
  std::vector<std::size_t> run_ends_;  // where each ends in run_
  std::uint64_t run_last_ = 0;         // the line of the last of them
};

}  // namespace

std::optional<std::string_view> ResourceFile::FindText(std::string_view section, std::uint32_t id) const {
  const auto ref = table.SectionOf(section);
  if (!ref) return std::nullopt;
  return table.FindText(*ref, id);
}

const ResourceEntry* ResourceFile::Find(std::string_view section, std::uint32_t id) const {
  const auto ref = table.SectionOf(section);
  if (!ref || !table.Contains(*ref, id)) return nullptr;
  if (!by_key.empty()) {
    const auto it = by_key.find(CodeOf(*ref, id));
    return it == by_key.end() ? nullptr : &entries[it->second];
  }
  for (const ResourceEntry& entry : entries) {
    if (entry.section == *ref && entry.id == id) return &entry;
  }
  return nullptr;
}

talvane::LoadStatus LoadResourceFile(FileSource& source, ResourceFile* file, const ResourcePlan& plan) {
  return source.Load(file->table, [&](talvane::TableBuilder& builder) {
    if (plan.lines) file->bytes.assign(builder.text());
    if (plan.watcher != nullptr) plan.watcher->OnFile(builder.text());
    return ResourceSink(*file, builder, plan);
  });
}

}  // namespace talvane_cli
