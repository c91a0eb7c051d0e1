// talvane compare BASE TRANSLATION... [--strict] [--quiet] [--format text|json]
//
// Loads the base and each translation as the library does, through the one
// load path, with a sink around the table builder that notes where each
// entry the table keeps was written. Entries are matched as a program
// finds them: by section name without regard to ASCII case and by id, the
// first entry of a key being the one that counts; a section opened twice
// is one section. Then, per translation:
//   - each entry of the base that the translation lacks (at the base's line);
//   - each entry only the translation has (obsolete, or a mistyped id);
//   - placeholders that differ (placeholders.h), an empty text where the
//     base has one (warnings), a text the same as the base's (a note:
//     often one left untranslated).
// Remarks with "=" (remark.h) are left out on both sides: no program asks
// for them, and check warns about them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "commands.h"
#include "diagnostics.h"
#include "escape.h"
#include "file_source.h"
#include "key_code.h"
#include "loader/loader.h"
#include "placeholders.h"
#include "remark.h"
#include "table/string_table.h"
#include "text_encoding.h"

namespace talvane_cli {
namespace {

using talvane::StringTable;

// An entry that the table kept, where it was written.
struct EntryPlace {
  StringTable::SectionRef section;
  std::uint32_t id;
  std::uint32_t header;  // in LoadedFile::headers: the section's name as written above it
  std::uint64_t line;
  std::uint64_t text_column;
};

// One file, loaded, with the places of its entries in file order.
struct LoadedFile {
  StringTable table;
  std::vector<std::string> headers;       // every header's name as written, in file order
  std::vector<EntryPlace> entries;        // those the table keeps, remarks left out
  std::unordered_set<KeyCode> remarks;    // keys the table gives a remark for
  std::optional<Utf16> utf16;

  // Whether a program asking for (section, id) gets an entry that counts.
  bool Has(std::optional<StringTable::SectionRef> section, std::uint32_t id) const {
    return section && table.Contains(*section, id) && remarks.count(CodeOf(*section, id)) == 0;
  }
  std::string_view TextOf(const EntryPlace& place) const { return *table.TextOf(place.section, place.id); }
};

// The line walk's sink: the builder, and a note of each entry it keeps.
class PlaceSink {
 public:
  static constexpr bool kCountLines = true;
  PlaceSink(LoadedFile& file, talvane::TableBuilder& builder) : file_(file), builder_(builder) {}

  void OnHeader(const talvane::Line& line, std::string_view name) {
    file_.headers.emplace_back(name);
    builder_.OnHeader(line, name);
  }
  void OnEntry(const talvane::Line& line, std::string_view id_text, std::uint32_t id, std::string_view text) {
    const auto column = static_cast<std::uint64_t>(text.data() - line.text.data()) + 1;
    const bool remark = IsRemarkIdText(id_text);  // before the builder may pack over it
    if (!builder_.OnEntry(line, id_text, id, text)) return;
    const StringTable::SectionRef section = builder_.current_section();
    if (remark) {
      file_.remarks.insert(CodeOf(section, id));
      return;
    }
    file_.entries.push_back({section, id, static_cast<std::uint32_t>(file_.headers.size() - 1), line.number, column});
  }
  void OnIgnored(const talvane::Line&, talvane::IgnoredLine) noexcept {}
  void OnNul(std::uint64_t, std::uint64_t) noexcept {}

 private:
  LoadedFile& file_;
  talvane::TableBuilder& builder_;
};

talvane::LoadStatus Load(FileSource& source, LoadedFile* file) {
  talvane::ByteBuffer bytes;
  if (const auto status = source.Read(&bytes); status != talvane::LoadStatus::kOk) return status;
  return talvane::LoadFromBuffer(std::move(bytes), file->table, [&](talvane::TableBuilder& builder) {
    file->utf16 = DetectUtf16(builder.text());
    return PlaceSink(*file, builder);
  });
}

// The section of `to` that a program reaches by the name of `from`'s
// section `section`, if any, found once for each.
class SectionMap {
 public:
  SectionMap(const LoadedFile& from, const LoadedFile& to) : from_(from), to_(to) {}
  std::optional<StringTable::SectionRef> operator()(const EntryPlace& place) {
    if (place.section >= map_.size()) map_.resize(place.section + 1);
    if (!map_[place.section]) map_[place.section] = to_.table.SectionOf(from_.headers[place.header]);
    return *map_[place.section];
  }

 private:
  const LoadedFile& from_;
  const LoadedFile& to_;
  std::vector<std::optional<std::optional<StringTable::SectionRef>>> map_;
};

void WriteEntryName(Output& out, const LoadedFile& file, const EntryPlace& place) {
  out << '[';
  WriteShort(out, file.headers[place.header]);
  out << "] " << place.id;
}

struct CompareFile {
  FileSource& source;
  LoadedFile& loaded;
};

// Compares one translation with the base. Returns whether it has warnings
// (or notes, when strict).
bool CompareWith(CompareFile base, CompareFile translation, Diagnostics& diagnostics) {
  const std::string_view base_name = base.source.name();
  const std::string_view name = translation.source.name();
  LoadedFile& b = base.loaded;
  LoadedFile& t = translation.loaded;
  std::size_t found = 0;
  std::size_t only_here = 0;

  SectionMap to_translation(b, t);
  for (const EntryPlace& place : b.entries) {
    if (t.Has(to_translation(place), place.id)) {
      ++found;
      continue;
    }
    diagnostics.Report(base_name, place.line, 1, Severity::kWarning, "missing-entry", [&](Output& out) {
      WriteEntryName(out << "entry ", b, place);
      out << " is missing in '" << name << '\'';
    });
  }

  SectionMap to_base(t, b);
  std::unordered_map<KeyCode, const EntryPlace*> base_places;
  base_places.reserve(b.entries.size());
  for (const EntryPlace& place : b.entries) base_places.emplace(CodeOf(place.section, place.id), &place);
  for (const EntryPlace& place : t.entries) {
    const std::optional<StringTable::SectionRef> section = to_base(place);
    if (!b.Has(section, place.id)) {
      ++only_here;
      diagnostics.Report(name, place.line, 1, Severity::kWarning, "obsolete-entry", [&](Output& out) {
        WriteEntryName(out << "entry ", t, place);
        out << " is not in the base '" << base_name << "' (obsolete, or a mistyped section or id)";
      });
      continue;
    }
    const std::string_view want = b.TextOf(*base_places.at(CodeOf(*section, place.id)));
    const std::string_view have = t.TextOf(place);
    if (have.empty() && !want.empty()) {
      diagnostics.Report(name, place.line, place.text_column, Severity::kWarning, "empty-text", [&](Output& out) {
        WriteEntryName(out << "entry ", t, place);
        WriteQuoted(out << " has an empty text; the base has ", want);
      });
      continue;
    }
    for (const PlaceholderProblem& problem : ComparePlaceholders(want, have)) {
      const std::uint64_t column = place.text_column + (problem.at_placeholder ? problem.offset : 0);
      diagnostics.Report(name, place.line, column, Severity::kWarning, problem.code,
                         [&](Output& out) { WritePlaceholderProblem(out, problem); });
    }
    if (!have.empty() && have == want) {
      diagnostics.Report(name, place.line, place.text_column, Severity::kNote, "same-as-base", [&](Output& out) {
        WriteQuoted(out << "text is the same as the base's, ", have);
        out << " (not translated yet?)";
      });
    }
  }

  return diagnostics.Summary(name, [&](Output& out) {
    out << "; " << found << " of the " << b.entries.size() << " entries of '" << base_name << "', ";
    Diagnostics::WriteCount(out, only_here, "entry", "entries");
    out << " not in it";
  });
}

}  // namespace

int RunCompare(Context& context, const std::vector<std::string>& args) {
  static constexpr std::array<std::string_view, 2> kPositionals{"BASE", "TRANSLATION"};
  auto command = ParseReportCommand(context, kCompareSynopsis, kPositionals, args);
  if (!command) return kExitFailure;
  const std::vector<std::string>& files = command->args.positionals;
  Diagnostics& diagnostics = command->diagnostics;

  FileSource base_source(files[0], context.files, context.in);
  LoadedFile base;
  if (const auto status = Load(base_source, &base); status != talvane::LoadStatus::kOk) {
    return ReportLoadFailure(context, base_source.argument(), status);
  }
  // A file the format cannot read makes every entry look missing: say why
  // once instead.
  const auto unreadable = [&](FileSource& source, const LoadedFile& file) {
    if (!file.utf16) return false;
    diagnostics.Report(source.name(), 1, 1, Severity::kWarning, "utf16-file",
                       [&](Output& out) { WriteUtf16Advice(out, *file.utf16); });
    diagnostics.Summary(source.name(), [](Output& out) { out << "; not compared"; });
    return true;
  };
  if (unreadable(base_source, base)) return kExitFinding;

  int worst = kExitOk;
  for (std::size_t i = 1; i < files.size(); ++i) {
    FileSource source(files[i], context.files, context.in);
    const auto translation = std::make_unique<LoadedFile>();
    if (const auto status = Load(source, translation.get()); status != talvane::LoadStatus::kOk) {
      worst = std::max(worst, ReportLoadFailure(context, source.argument(), status));
      continue;
    }
    if (unreadable(source, *translation)) {
      worst = std::max(worst, kExitFinding);
      continue;
    }
    if (CompareWith({base_source, base}, {source, *translation}, diagnostics)) {
      worst = std::max(worst, kExitFinding);
    }
  }
  return worst;
}

}  // namespace talvane_cli
