// talvane check FILE... [--strict] [--quiet] [--format text|json]
//
// Loads each file as the library does, with a sink around the table
// builder that explains every line whose text is probably lost or
// misfiled, as FILE:LINE:COLUMN: warning: ... diagnostics in line order,
// written as the walk goes. What is kept but easily missed is a note. A
// line of prose, which the format ignores as its author meant, says
// nothing unless --strict asks.
//
// A dropped duplicate is reported with the line of the entry that wins.
// The table knows that an entry is a duplicate, but not where the winner
// came from, and keeping a line number for every entry would cost more
// memory than the load itself needs for most files. So the walk reports as
// it goes until the first duplicate; from there it only collects the keys
// that have duplicates (few, as a rule), and a second walk over a fresh
// load reports the rest, noting the first line of each such key as it
// passes it. A file without duplicates is read once; a check never holds
// more than one load and the duplicated keys.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/check_rules.h"
#include "commands/commands.h"
#include "loader/loader.h"
#include "report/diagnostics.h"
#include "report/escape.h"
#include "report/message.h"
#include "resource/file_source.h"
#include "resource/key_code.h"
#include "table/string_table.h"
#include "text/utf8.h"

namespace talvane_cli {
namespace {

constexpr std::array<Positional, 1> kPositionals{{{.name = "FILE", .repeats = true}}};
constexpr std::array<Option, 3> kOptions{{
    {.name = "strict",
     .help = "notes fail the check too, and lines of prose (notes to the reader, which the format ignores) are "
             "reported as notes."},
    {.name = "quiet", .help = "print only the summary of each file."},
    {.name = "format",
     .value = "text|json",
     .help = "json: one object a line for each diagnostic, with the members file, line, column, severity (warning or "
             "note; compare also has error), code (stable, for tools) and message (file_hex too, when the name is not "
             "UTF-8; compare adds section and id); no summary."},
}};
constexpr std::array<Example, 2> kExamples{{
    {"talvane check --strict resources.txt",
     "Reports every line whose text a host would probably not get, and, with --strict, notes too: here the two "
     "lines of prose before the first header, so it exits with 1."},
    {"generate-texts | talvane check -", "Checks a file on its way from another program."},
}};

}  // namespace

int RunCheck(Context& context, const ParsedArgs& parsed);

const Command kCheckCommand{
    .name = "check",
    .positionals = kPositionals,
    .options = kOptions,
    .description =
        "Report, as FILE:LINE:COLUMN: warning: ..., every line whose text is probably lost or misfiled (an entry "
        "before the first header, a remark with '=', a line that starts like an entry but has no '=', a header "
        "look-alike, a duplicate, an id that is not a plain number, a byte-order mark, a UTF-16 file, a NUL byte), "
        "notes for what is kept but easily missed (a text not in UTF-8 in a file that otherwise is), and end each "
        "file with a summary. FILE - reads standard input (once).",
    .exit_status =
        "0 no warnings, 1 warnings (or notes with --strict), 2 a file could not be loaded; with several "
        "files, the worst of them.",
    .examples = kExamples,
    .run = RunCheck,
};

namespace {

using check::kNoLine;
using check::Reporter;
using talvane::IgnoredLine;
using talvane::Line;

// The keys that have dropped duplicates: collected by the first walk, then
// the second walk notes the line of each key's first entry.
class DuplicateKeys {
 public:
  void Add(KeyCode key) {
    keys_.push_back(key);
    // Compacted now and then, so that a key dropped a million times costs
    // one slot, not a million.
    if (keys_.size() >= 2 * compacted_ + 4096) Compact();
  }
  bool empty() const noexcept { return keys_.empty(); }

  // Sorts the keys for the second walk.
  void PrepareWinners() {
    Compact();
    winner_lines_.assign(keys_.size(), kNoLine);
  }

  // The slot of `key` after PrepareWinners, or null when it has no duplicate.
  std::uint64_t* WinnerLine(KeyCode key) noexcept {
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (it == keys_.end() || *it != key) return nullptr;
    return &winner_lines_[static_cast<std::size_t>(it - keys_.begin())];
  }

 private:
  void Compact() {
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    compacted_ = keys_.size();
  }

  std::vector<KeyCode> keys_;
  std::size_t compacted_ = 0;  // how many keys the last compaction left
  std::vector<std::uint64_t> winner_lines_;
};

// One walk, by which of the two it is.
enum class Walk { kFirst, kSecond };

// The line walk's sink for a check: it forwards every line to the table
// builder, so that the table itself says which entries it keeps, and asks
// the rules (check_rules.h) to report on the line before it does (the
// builder packs texts over the bytes the walk has passed, this line's
// among them).
class CheckSink {
 public:
  static constexpr bool kCountLines = true;

  // With `note_non_utf8`, a text with bytes that are not UTF-8 is noted:
  // the rest of the file is UTF-8.
  CheckSink(talvane::StringTable& table, talvane::TableBuilder& builder, Reporter& report, DuplicateKeys& duplicates,
            Walk walk, bool note_non_utf8)
      : table_(table),
        builder_(builder),
        report_(report),
        duplicates_(duplicates),
        walk_(walk),
        note_non_utf8_(note_non_utf8) {}

  void OnHeader(const Line& line, std::string_view name) {
    // Every header makes its section in this table (a load makes them at
    // their first entry), so the table tells a section opened again.
    const std::size_t known = table_.section_count();
    section_ = table_.AddSection(name);
    const bool reopened = section_ < known;
    if (!reopened) first_lines_.push_back(line.number);
    if (report_.Wants(line.number)) ReportHeader(report_, line, name, reopened ? first_lines_[section_] : kNoLine);
    section_name_.assign(name);
    builder_.OnHeader(line, name);
  }

  void OnEntry(const Line& line, std::string_view id_text, std::uint32_t id, std::string_view text) {
    // The table answers whether the entry is a duplicate before the
    // builder is asked to file it, so the first walk can stop reporting
    // before it says anything about the line.
    const bool duplicate = table_.Contains(section_, id);
    const KeyCode key = CodeOf(section_, id);
    if (duplicate && walk_ == Walk::kFirst && report_.Wants(line.number)) report_.ReportUntil(line.number);

    if (report_.Wants(line.number)) ReportEntry(report_, line, id_text, id, text, note_non_utf8_);

    const bool added = builder_.OnEntry(line, id_text, id, text);
    if (walk_ == Walk::kFirst) {
      if (!added) duplicates_.Add(key);
      return;
    }
    std::uint64_t* winner = duplicates_.WinnerLine(key);
    if (added) {
      if (winner != nullptr) *winner = line.number;
    } else if (report_.Wants(line.number)) {
      ReportDuplicate(report_, line, id_text, section_name_, id, winner != nullptr ? *winner : kNoLine);
    }
  }

  void OnIgnored(const Line& line, IgnoredLine why) {
    if (why == IgnoredLine::kBlank || !report_.Wants(line.number)) return;
    ReportIgnored(report_, line, why);
  }

  void OnNul(std::uint64_t line, std::uint64_t column) {
    if (report_.Wants(line)) ReportNul(report_, line, column);
  }

 private:
  talvane::StringTable& table_;
  talvane::TableBuilder& builder_;
  Reporter& report_;
  DuplicateKeys& duplicates_;
  Walk walk_;
  bool note_non_utf8_;
  talvane::StringTable::SectionRef section_ = 0;
  std::string section_name_;                // the current header's name, as written
  std::vector<std::uint64_t> first_lines_;  // by section: the line of its first header
};

struct TableCounts {
  std::uint64_t size = 0;  // of the file
  std::size_t entries = 0;
  std::size_t sections = 0;
};

// One walk over a fresh load of the file.
talvane::LoadStatus WalkOnce(FileSource& source, Reporter& report, DuplicateKeys& duplicates, Walk walk,
                             TableCounts* counts) {
  talvane::StringTable table;
  const auto status = source.Load(table, [&](talvane::TableBuilder& builder) {
    counts->size = builder.text().size();
    if (walk == Walk::kFirst) {
      // Nothing after a UTF-16 file's warning says anything the author can use.
      if (ReportUtf16File(report, builder.text())) report.Silence();
    }
    const Utf8Survey survey = SurveyUtf8(builder.text());
    return CheckSink(table, builder, report, duplicates, walk, survey.multibyte && survey.invalid);
  });
  counts->entries = table.entry_count();
  counts->sections = table.section_count();
  return status;
}

// Checks one file and writes its summary. Returns its exit status.
int CheckFile(Context& context, FileSource& source, Diagnostics& diagnostics) {
  Reporter report(diagnostics, source.name());
  DuplicateKeys duplicates;
  TableCounts counts;
  if (const auto status = WalkOnce(source, report, duplicates, Walk::kFirst, &counts);
      status != talvane::LoadStatus::kOk) {
    return ReportLoadFailure(context, source.argument(), status);
  }
  if (!duplicates.empty() && !report.silenced()) {
    duplicates.PrepareWinners();
    report.ReportFrom(report.until());
    report.ReportUntil(kNoLine);
    const std::uint64_t first_size = counts.size;
    if (const auto status = WalkOnce(source, report, duplicates, Walk::kSecond, &counts);
        status != talvane::LoadStatus::kOk) {
      return ReportLoadFailure(context, source.argument(), status);
    }
    if (counts.size != first_size) {
      WriteToolMessage(context.err, [&](Output& out) {
        WriteFileName(out << '\'', source.argument());
        out << "' changed while it was checked";
      });
      return kExitFailure;
    }
  }
  const bool failed = diagnostics.Summary(source.name(), [&](Output& out) {
    out << "; ";
    Diagnostics::WriteCount(out, counts.entries, "entry", "entries");
    out << " in ";
    Diagnostics::WriteCount(out, counts.sections, "section", "sections");
  });
  return failed ? kExitFinding : kExitOk;
}

}  // namespace

int RunCheck(Context& context, const ParsedArgs& parsed) {
  auto diagnostics = ParseDiagnostics(context, parsed);
  if (!diagnostics) return kExitFailure;
  int worst = kExitOk;
  for (const std::string& path : parsed.positionals) {
    FileSource source(path, context.files, context.in);
    worst = std::max(worst, CheckFile(context, source, *diagnostics));
  }
  return worst;
}

}  // namespace talvane_cli
