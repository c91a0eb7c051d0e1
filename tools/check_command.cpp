// talvane check FILE [--strict] [--quiet]
//
// Loads the file as the library does, with a sink around the table builder
// that explains every line the loader ignores or reads in a way its author
// probably did not mean, as FILE:LINE:COLUMN: warning: ... diagnostics in
// line order, written as the walk goes.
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
#include <limits>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "escape.h"
#include "loader/line_shape.h"
#include "loader/line_walk.h"
#include "loader/read_file.h"
#include "loader/table_builder.h"
#include "table/entry_key.h"
#include "table/string_table.h"

namespace talvane_cli {
namespace {

using talvane::IdShape;
using talvane::IgnoredLine;
using talvane::Line;

constexpr std::array<KnownOption, 2> kOptions{{{"strict", false}, {"quiet", false}}};
constexpr std::uint64_t kNoLine = std::numeric_limits<std::uint64_t>::max();

// Discards everything: the diagnostics of a --quiet check.
class NullOutput final : public Output {
 public:
  void Write(std::string_view) override {}
  bool Flush() override { return true; }
};

// Writes and counts the diagnostics of lines in [from, until).
class Reporter {
 public:
  Reporter(Output& out, std::string_view file) : out_(out), file_(file) {}

  bool Wants(std::uint64_t line) const noexcept { return line >= from_ && line < until_; }
  void ReportFrom(std::uint64_t line) noexcept { from_ = line; }
  void ReportUntil(std::uint64_t line) noexcept { until_ = line; }
  std::uint64_t until() const noexcept { return until_; }

  // The stream of the diagnostic that Warning or Note started.
  Output& out() noexcept { return out_; }

  // Starts a diagnostic; the caller writes the message and the line end.
  Output& Warning(std::uint64_t line, std::uint64_t column) {
    ++warnings_;
    return Begin(line, column) << "warning: ";
  }
  Output& Note(std::uint64_t line, std::uint64_t column) {
    ++notes_;
    return Begin(line, column) << "note: ";
  }

  std::uint64_t warnings() const noexcept { return warnings_; }
  std::uint64_t notes() const noexcept { return notes_; }

 private:
  Output& Begin(std::uint64_t line, std::uint64_t column) {
    return out_ << file_ << ':' << line << ':' << column << ": ";
  }

  Output& out_;
  std::string_view file_;
  std::uint64_t from_ = 0;
  std::uint64_t until_ = kNoLine;
  std::uint64_t warnings_ = 0;
  std::uint64_t notes_ = 0;
};

// An entry key as the table tells it apart: (section, id).
using KeyCode = std::uint64_t;
KeyCode CodeOf(talvane::StringTable::SectionRef section, std::uint32_t id) noexcept {
  return (static_cast<KeyCode>(section) << 32) | id;
}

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

// What the loader made of a line, to end a diagnostic with.
struct Fate {
  std::string_view text;  // "ignored, as it has no '='"
  bool entry = false;     // then " with id N" follows
  std::uint32_t id = 0;
};

void WriteFate(Output& out, const Fate& fate) {
  out << fate.text;
  if (fate.entry) out << " with id " << fate.id;
  out << '\n';
}

// One walk, by which of the two it is.
enum class Walk { kFirst, kSecond };

std::string_view TrimTrailingWhiteSpace(std::string_view text) noexcept {
  while (!text.empty() && talvane::IsIdSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string_view TrimTrailingSpaces(std::string_view text) noexcept {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void WriteQuoted(Output& out, std::string_view bytes) {
  out << '\'';
  WriteEscaped(out, bytes, Escaping::kSingleQuoted);
  out << '\'';
}

// The line walk's sink for a check: it forwards every line to the table
// builder, so that the table itself says which entries it keeps, and
// reports on the line before it does (the builder packs texts over the
// bytes the walk has passed, this line's among them).
class CheckSink {
 public:
  static constexpr bool kCountLines = true;

  CheckSink(talvane::StringTable& table, talvane::TableBuilder& builder, Reporter& report, DuplicateKeys& duplicates,
            Walk walk)
      : table_(table), builder_(builder), report_(report), duplicates_(duplicates), walk_(walk) {}

  void OnHeader(const Line& line, std::string_view name) {
    // Every header makes its section in this table (a load makes them at
    // their first entry), so the table tells a section opened again.
    const std::size_t known = table_.section_count();
    section_ = table_.AddSection(name);
    if (section_ < known) {
      if (report_.Wants(line.number)) {
        WriteQuoted(report_.Note(line.number, ColumnOf(line, name.data() - 1)) << "section ", name);
        report_.out() << " is opened again (first on line " << first_lines_[section_]
                      << "); its entries join the earlier ones\n";
      }
    } else {
      first_lines_.push_back(line.number);
    }
    if (report_.Wants(line.number) && !name.empty() && (name.front() == ' ' || name.back() == ' ')) {
      WriteQuoted(report_.Warning(line.number, ColumnOf(line, name.data())) << "section name ", name);
      report_.out() << " has spaces at its edge; lookups trim the name they are given, so none reaches it\n";
    }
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

    if (report_.Wants(line.number)) {
      const Fate fate{"read as an entry", true, id};
      const bool explained = ReportByteOrderMark(line, fate) || ReportHeaderLookalike(line, fate);
      if (!explained) ReportIdText(line, id_text, id);
      ReportTextEdges(line, text);
    }

    const bool added = builder_.OnEntry(line, id_text, id, text);
    if (walk_ == Walk::kFirst) {
      if (!added) duplicates_.Add(key);
      return;
    }
    std::uint64_t* winner = duplicates_.WinnerLine(key);
    if (added) {
      if (winner != nullptr) *winner = line.number;
    } else if (report_.Wants(line.number)) {
      WriteQuoted(report_.Warning(line.number, ColumnOf(line, id_text.data())) << "duplicate entry ",
                  talvane::EntryKeyText(talvane::BuildEntryKey(section_name_, id)));
      report_.out() << " is dropped; ";
      // Only a file changed between the walks leaves the winner unseen.
      if (winner != nullptr && *winner != kNoLine) {
        report_.out() << "the entry on line " << *winner << " wins\n";
      } else {
        report_.out() << "an earlier entry wins\n";
      }
    }
  }

  void OnIgnored(const Line& line, IgnoredLine why) {
    if (why == IgnoredLine::kBlank || !report_.Wants(line.number)) return;
    const Fate fate{why == IgnoredLine::kBeforeFirstHeader ? "ignored, as it comes before the first section header"
                                                           : "ignored, as it has no '='"};
    if (ReportByteOrderMark(line, fate) || ReportHeaderLookalike(line, fate)) return;
    const auto first = ColumnOf(line, line.text.data() + FirstNonSpace(line.text));
    if (why == IgnoredLine::kBeforeFirstHeader) {
      report_.Warning(line.number, first) << (line.text.find('=') != std::string_view::npos ? "entry" : "text")
                                          << " before the first section header is ignored\n";
    } else {
      report_.Warning(line.number, first) << "line without '=' is ignored\n";
    }
  }

  void OnNul(std::uint64_t line, std::uint64_t column) {
    if (!report_.Wants(line)) return;
    report_.Warning(line, column) << "NUL byte ends the text; the rest of the file is not read\n";
  }

 private:
  static std::size_t FirstNonSpace(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
  }
  static std::uint64_t ColumnOf(const Line& line, const char* at) noexcept {
    return static_cast<std::uint64_t>(at - line.text.data()) + 1;
  }

  // A UTF-8 byte-order mark at the start of the line (after spaces).
  // Returns whether it explained the line whole: it hid a header.
  bool ReportByteOrderMark(const Line& line, const Fate& fate) {
    const std::size_t start = FirstNonSpace(line.text);
    const std::string_view rest = line.text.substr(start);
    if (!talvane::StartsWithByteOrderMark(rest)) return false;
    Output& out = report_.Warning(line.number, start + 1) << "UTF-8 byte-order mark";
    if (line.number == 1 && start == 0) out << " at the start of the file";
    if (const auto name = talvane::HeaderNameOf(rest.substr(talvane::kUtf8ByteOrderMark.size()))) {
      out << " hides the section header '[";
      WriteEscaped(out, *name, Escaping::kSingleQuoted);
      out << "]'; the line is ";
      WriteFate(out, fate);
      return true;
    }
    out << "; the format reads it as three bytes of the line\n";
    return false;
  }

  // A line that looks like a header but is none. Returns whether it
  // reported one.
  bool ReportHeaderLookalike(const Line& line, const Fate& fate) {
    const talvane::HeaderLookalike look = talvane::ExplainNonHeader(line.text);
    if (look.miss == talvane::HeaderMiss::kNone) return false;
    Output& out = report_.Warning(line.number, look.at + 1) << "not a section header: ";
    switch (look.miss) {
      case talvane::HeaderMiss::kWhiteSpaceBeforeBracket:
        if (line.text[look.at] == '\t') {
          out << "a tab";
        } else {
          out << "white space ";
          WriteQuoted(out, line.text.substr(look.at, 1));
        }
        out << " before '[' (only spaces may come first); the line is ";
        break;
      case talvane::HeaderMiss::kTextAfterBracket:
        out << "text after ']' (";
        WriteQuoted(out, TrimTrailingSpaces(line.text.substr(look.at)));
        out << "); the line is ";
        break;
      case talvane::HeaderMiss::kNoClosingBracket:
        out << "no ']' at its end; the line is ";
        break;
      case talvane::HeaderMiss::kNone: break;
    }
    WriteFate(out, fate);
    return true;
  }

  void ReportIdText(const Line& line, std::string_view id_text, std::uint32_t id) {
    const talvane::IdReading reading = talvane::ClassifyIdText(id_text);
    const std::string_view shown = TrimTrailingWhiteSpace(id_text);
    const std::uint64_t column = ColumnOf(line, id_text.data() + reading.at);
    switch (reading.shape) {
      case IdShape::kPlain: return;
      case IdShape::kEmpty:
        report_.Warning(line.number, column) << "entry without an id is read as id 0\n";
        return;
      case IdShape::kNoDigits:
        if (const char c = id_text[reading.at]; c == ';' || c == '#') {
          report_.Warning(line.number, column)
              << "a remark with '=' is read as an entry with id 0 (only lines without '=' are ignored)\n";
          return;
        }
        WriteQuoted(report_.Warning(line.number, column) << "id ", shown);
        report_.out() << " has no digits; read as id 0\n";
        return;
      case IdShape::kWraps:
        WriteQuoted(report_.Warning(line.number, column) << "id ", shown);
        report_.out() << " is larger than 4294967295 and wraps; read as id " << id << '\n';
        return;
      case IdShape::kSign:
        WriteQuoted(report_.Warning(line.number, column) << "id ", shown);
        report_.out() << " has a sign; read as id " << id << '\n';
        return;
      case IdShape::kLeadingZeros:
        WriteQuoted(report_.Warning(line.number, column) << "id ", shown);
        report_.out() << " has leading zeros; read as id " << id << '\n';
        return;
      case IdShape::kTextAfterDigits:
        WriteQuoted(report_.Warning(line.number, column) << "id ", shown);
        report_.out() << " has text after its digits; read as id " << id << '\n';
        return;
      case IdShape::kWhiteSpaceBefore:
        report_.Note(line.number, column) << "white space before the id is skipped; read as id " << id << '\n';
        return;
    }
  }

  // Spaces or tabs at either end of a text are part of it, and easily
  // missed: "5 = Open" files " Open".
  void ReportTextEdges(const Line& line, std::string_view text) {
    if (text.empty()) return;
    const auto is_edge = [](char c) { return c == ' ' || c == '\t'; };
    if (!is_edge(text.front()) && !is_edge(text.back())) return;
    WriteQuoted(report_.Note(line.number, ColumnOf(line, text.data())) << "white space at the edge of the text is kept: ",
                text);
    report_.out() << '\n';
  }

  talvane::StringTable& table_;
  talvane::TableBuilder& builder_;
  Reporter& report_;
  DuplicateKeys& duplicates_;
  Walk walk_;
  talvane::StringTable::SectionRef section_ = 0;
  std::string section_name_;               // the current header's name, as written
  std::vector<std::uint64_t> first_lines_;  // by section: the line of its first header
};

// One walk over a fresh load of the file. Returns the load's status; on
// kOk, *entries and *sections count the table.
talvane::LoadStatus WalkOnce(Context& context, const std::string& path, Reporter& report, DuplicateKeys& duplicates,
                             Walk walk, std::uint64_t* size, std::size_t* entries, std::size_t* sections) {
  talvane::ByteBuffer file;
  if (const auto status = talvane::ReadWholeFile(path.c_str(), context.files, &file);
      status != talvane::LoadStatus::kOk) {
    return status;
  }
  *size = file.size();
  talvane::StringTable table;
  talvane::TableBuilder builder(table, std::move(file));
  CheckSink sink(table, builder, report, duplicates, walk);
  if (const auto status = WalkWithinMemory([&] { talvane::WalkLines(builder.text(), sink); });
      status != talvane::LoadStatus::kOk) {
    return status;
  }
  *entries = table.entry_count();
  *sections = table.section_count();
  return talvane::LoadStatus::kOk;
}

void WriteCount(Output& out, std::uint64_t count, std::string_view singular, std::string_view plural) {
  out << count << ' ' << (count == 1 ? singular : plural);
}

}  // namespace

int RunCheck(Context& context, const std::vector<std::string>& args) {
  ParsedArgs parsed;
  if (const auto problem = ParseArgs(args, kOptions, &parsed)) return ReportUsageError(context, *problem, kCheckSynopsis);
  if (parsed.positionals.empty()) return ReportUsageError(context, "missing FILE", kCheckSynopsis);
  if (parsed.positionals.size() > 1) {
    return ReportUsageError(context, "unexpected argument '" + parsed.positionals[1] + "'", kCheckSynopsis);
  }
  const std::string& path = parsed.positionals[0];
  const bool strict = parsed.Has("strict");
  NullOutput quiet;
  Reporter report(parsed.Has("quiet") ? static_cast<Output&>(quiet) : context.out, path);
  DuplicateKeys duplicates;

  std::uint64_t size = 0;
  std::size_t entries = 0;
  std::size_t sections = 0;
  if (const auto status = WalkOnce(context, path, report, duplicates, Walk::kFirst, &size, &entries, &sections);
      status != talvane::LoadStatus::kOk) {
    return ReportLoadFailure(context, path, status);
  }
  if (!duplicates.empty()) {
    duplicates.PrepareWinners();
    report.ReportFrom(report.until());
    report.ReportUntil(kNoLine);
    const std::uint64_t first_size = size;
    if (const auto status = WalkOnce(context, path, report, duplicates, Walk::kSecond, &size, &entries, &sections);
        status != talvane::LoadStatus::kOk) {
      return ReportLoadFailure(context, path, status);
    }
    if (size != first_size) {
      context.err << "talvane: '" << path << "' changed while it was checked\n";
      return kExitFailure;
    }
  }

  context.out << path << ": ";
  WriteCount(context.out, report.warnings(), "warning", "warnings");
  context.out << ", ";
  WriteCount(context.out, report.notes(), "note", "notes");
  context.out << "; ";
  WriteCount(context.out, entries, "entry", "entries");
  context.out << " in ";
  WriteCount(context.out, sections, "section", "sections");
  context.out << '\n';
  return report.warnings() != 0 || (strict && report.notes() != 0) ? kExitFinding : kExitOk;
}

}  // namespace talvane_cli
