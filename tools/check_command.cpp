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
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "diagnostics.h"
#include "escape.h"
#include "file_source.h"
#include "key_code.h"
#include "line_shape.h"
#include "loader/loader.h"
#include "remark.h"
#include "table/string_table.h"
#include "text_encoding.h"

namespace talvane_cli {
namespace {

using talvane::IdShape;
using talvane::IgnoredLine;
using talvane::Line;

constexpr std::uint64_t kNoLine = std::numeric_limits<std::uint64_t>::max();

// The diagnostics of one file, for lines in [from, until).
class Reporter {
 public:
  Reporter(Diagnostics& diagnostics, std::string_view file) : diagnostics_(diagnostics), file_(file) {}

  bool Wants(std::uint64_t line) const noexcept { return line >= from_ && line < until_; }
  void ReportFrom(std::uint64_t line) noexcept { from_ = line; }
  void ReportUntil(std::uint64_t line) noexcept { until_ = line; }
  std::uint64_t until() const noexcept { return until_; }
  // Nothing more about this file, in this walk or the next.
  void Silence() noexcept {
    until_ = 0;
    silenced_ = true;
  }
  bool silenced() const noexcept { return silenced_; }
  bool strict() const noexcept { return diagnostics_.strict(); }

  template <class Message>
  void Warning(std::uint64_t line, std::uint64_t column, std::string_view code, Message&& message) {
    diagnostics_.Report(file_, line, column, Severity::kWarning, code, message);
  }
  template <class Message>
  void Note(std::uint64_t line, std::uint64_t column, std::string_view code, Message&& message) {
    diagnostics_.Report(file_, line, column, Severity::kNote, code, message);
  }

 private:
  Diagnostics& diagnostics_;
  std::string_view file_;
  std::uint64_t from_ = 0;
  std::uint64_t until_ = kNoLine;
  bool silenced_ = false;
};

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

// Whether a line that has no "=" starts as an entry would, with a number
// ("12 Open"): its "=" was probably forgotten, and its text is lost.
bool StartsLikeAnEntry(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// How each id shape that is not plain is reported: "id '007' has leading
// zeros; read as id 7".
struct IdShapeReport {
  IdShape shape;
  std::string_view code;
  std::string_view what;  // after "id 'TEXT'"
};
constexpr std::array<IdShapeReport, 5> kIdShapeReports{{
    {IdShape::kNoDigits, "id-no-digits", " has no digits"},
    {IdShape::kWraps, "id-wraps", " is larger than 4294967295 and wraps"},
    {IdShape::kSign, "id-sign", " has a sign"},
    {IdShape::kLeadingZeros, "id-leading-zeros", " has leading zeros"},
    {IdShape::kTextAfterDigits, "id-text-after-digits", " has text after its digits"},
}};

// The line walk's sink for a check: it forwards every line to the table
// builder, so that the table itself says which entries it keeps, and
// reports on the line before it does (the builder packs texts over the
// bytes the walk has passed, this line's among them).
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
    if (section_ < known) {
      if (report_.Wants(line.number)) {
        report_.Note(line.number, ColumnOf(line, name.data() - 1), "section-reopened", [&](Output& out) {
          WriteQuoted(out << "section ", name);
          out << " is opened again (first on line " << first_lines_[section_] << "); its entries join the earlier ones";
        });
      }
    } else {
      first_lines_.push_back(line.number);
    }
    if (report_.Wants(line.number) && !name.empty() && (name.front() == ' ' || name.back() == ' ')) {
      report_.Warning(line.number, ColumnOf(line, name.data()), "section-name-spaces", [&](Output& out) {
        WriteQuoted(out << "section name ", name);
        out << " has spaces at its edge; lookups trim the name they are given, so none reaches it";
      });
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
      const bool explained = ReportByteOrderMark(line, fate, false) || ReportHeaderLookalike(line, fate);
      if (!explained) ReportIdText(line, id_text, id);
      ReportTextEdges(line, text);
      if (note_non_utf8_) ReportNonUtf8(line, text);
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
      report_.Warning(line.number, ColumnOf(line, id_text.data()), "duplicate-entry", [&](Output& out) {
        out << "duplicate entry [";
        WriteShort(out, section_name_);
        out << "] " << id << " is dropped; ";
        // Only a file changed between the walks leaves the winner unseen.
        if (winner != nullptr && *winner != kNoLine) {
          out << "the entry on line " << *winner << " wins";
        } else {
          out << "an earlier entry wins";
        }
      });
    }
  }

  void OnIgnored(const Line& line, IgnoredLine why) {
    if (why == IgnoredLine::kBlank || !report_.Wants(line.number)) return;
    const bool before_header = why == IgnoredLine::kBeforeFirstHeader;
    const Fate fate{before_header ? "ignored, as it comes before the first section header"
                                  : "ignored, as it has no '='"};
    if (ReportByteOrderMark(line, fate, true) || ReportHeaderLookalike(line, fate)) return;
    const auto first = ColumnOf(line, line.text.data() + FirstNonSpace(line.text));
    if (before_header && line.text.find('=') != std::string_view::npos) {
      report_.Warning(line.number, first, "entry-before-header",
                      [](Output& out) { out << "entry before the first section header is ignored"; });
    } else if (StartsLikeAnEntry(line.text)) {
      report_.Warning(line.number, first, "entry-without-equals",
                      [&](Output& out) { out << "line starts like an entry but has no '='; it is ignored"; });
    } else if (report_.strict()) {
      // Prose: a note to the reader, ignored as its author meant.
      report_.Note(line.number, first, "prose-ignored", [&](Output& out) {
        out << (before_header ? "text before the first section header is ignored" : "line without '=' is ignored");
      });
    }
  }

  void OnNul(std::uint64_t line, std::uint64_t column) {
    if (!report_.Wants(line)) return;
    report_.Warning(line, column, "nul-byte",
                    [](Output& out) { out << "NUL byte ends the text; the rest of the file is not read"; });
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

  // A UTF-8 byte-order mark at the start of the line (after spaces), or a
  // UTF-16 one at the start of a file that is no UTF-16 to the library
  // (DetectUtf16): its lines are read, the first with two bytes in front.
  // Returns whether it explained the line whole: it hid a header. With
  // `only_hiding`, one that hides nothing (before prose) is not reported.
  bool ReportByteOrderMark(const Line& line, const Fate& fate, bool only_hiding) {
    const std::size_t start = FirstNonSpace(line.text);
    const std::string_view rest = line.text.substr(start);
    std::string_view mark;
    if (talvane::StartsWithByteOrderMark(rest)) {
      mark = talvane::kUtf8ByteOrderMark;
    } else if (line.number == 1 && start == 0 && (rest.starts_with("\xFF\xFE") || rest.starts_with("\xFE\xFF"))) {
      mark = rest.substr(0, 2);
    } else {
      return false;
    }
    const bool utf8 = mark.size() == talvane::kUtf8ByteOrderMark.size();
    const auto name = talvane::HeaderNameOf(rest.substr(mark.size()));
    if (!name && only_hiding) return false;
    report_.Warning(line.number, start + 1, "byte-order-mark", [&](Output& out) {
      if (utf8) {
        out << "UTF-8 byte-order mark";
      } else {
        out << "UTF-16 byte-order mark (" << (mark[0] == '\xFF' ? "FF FE" : "FE FF") << ')';
      }
      if (line.number == 1 && start == 0) out << " at the start of the file";
      if (name) {
        out << " hides the section header '[";
        WriteShort(out, *name);
        out << "]'; the line is ";
        WriteFate(out, fate);
      } else {
        out << "; the format reads it as " << (utf8 ? "three" : "two") << " bytes of the line";
      }
    });
    return name.has_value();
  }

  // A line that looks like a header but is none. Returns whether it
  // reported one.
  bool ReportHeaderLookalike(const Line& line, const Fate& fate) {
    const talvane::HeaderLookalike look = talvane::ExplainNonHeader(line.text);
    if (look.miss == talvane::HeaderMiss::kNone) return false;
    report_.Warning(line.number, look.at + 1, "header-lookalike", [&](Output& out) {
      out << "not a section header: ";
      switch (look.miss) {
        case talvane::HeaderMiss::kWhiteSpaceBeforeBracket:
          if (line.text[look.at] == '\t') {
            out << "a tab";
          } else {
            out << "white space ";
            WriteQuoted(out, line.text.substr(look.at, 1));
          }
          out << " before '[' (only spaces may come first)";
          break;
        case talvane::HeaderMiss::kTextAfterBracket:
          out << "text after ']' (";
          WriteQuoted(out, TrimTrailingSpaces(line.text.substr(look.at)));
          out << ')';
          break;
        case talvane::HeaderMiss::kNoClosingBracket: out << "no ']' at its end"; break;
        case talvane::HeaderMiss::kNone: break;
      }
      out << "; the line is ";
      WriteFate(out, fate);
    });
    return true;
  }

  void ReportIdText(const Line& line, std::string_view id_text, std::uint32_t id) {
    const talvane::IdReading reading = talvane::ClassifyIdText(id_text);
    const std::uint64_t column = ColumnOf(line, id_text.data() + reading.at);
    switch (reading.shape) {
      case IdShape::kPlain: return;
      case IdShape::kEmpty:
        report_.Warning(line.number, column, "id-empty",
                        [](Output& out) { out << "entry without an id is read as id 0"; });
        return;
      case IdShape::kWhiteSpaceBefore:
        report_.Note(line.number, column, "id-white-space",
                     [&](Output& out) { out << "white space before the id is skipped; read as id " << id; });
        return;
      default: break;
    }
    if (reading.shape == IdShape::kNoDigits && IsRemarkIdText(id_text)) {
      report_.Warning(line.number, column, "remark-entry", [](Output& out) {
        out << "a remark with '=' is read as an entry with id 0 (only lines without '=' are ignored)";
      });
      return;
    }
    for (const IdShapeReport& shape : kIdShapeReports) {
      if (shape.shape != reading.shape) continue;
      report_.Warning(line.number, column, shape.code, [&](Output& out) {
        WriteQuoted(out << "id ", TrimTrailingWhiteSpace(id_text));
        out << shape.what << "; read as id " << id;
      });
    }
  }

  // Spaces or tabs at either end of a text are part of it, and easily
  // missed: "5 = Open" files " Open".
  void ReportTextEdges(const Line& line, std::string_view text) {
    if (text.empty()) return;
    const auto is_edge = [](char c) { return c == ' ' || c == '\t'; };
    if (!is_edge(text.front()) && !is_edge(text.back())) return;
    report_.Note(line.number, ColumnOf(line, text.data()), "text-edge-space",
                 [&](Output& out) { WriteQuoted(out << "white space at the edge of the text is kept: ", text); });
  }

  // A text in another encoding than the rest of the file: pasted from a
  // file in CP1252, say. A program shows it in the one code page it uses
  // for them all, so it comes out garbled there.
  void ReportNonUtf8(const Line& line, std::string_view text) {
    const std::size_t at = FirstInvalidUtf8(text);
    if (at == std::string_view::npos) return;
    report_.Note(line.number, ColumnOf(line, text.data() + at), "text-not-utf8", [&](Output& out) {
      WriteQuoted(out << "text has bytes that are not UTF-8, in a file that is otherwise UTF-8: ", text.substr(at));
    });
  }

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
  talvane::ByteBuffer file;
  if (const auto status = source.Read(&file); status != talvane::LoadStatus::kOk) return status;
  counts->size = file.size();
  talvane::StringTable table;
  const auto status = talvane::LoadFromBuffer(std::move(file), table, [&](talvane::TableBuilder& builder) {
    if (walk == Walk::kFirst) {
      if (const auto utf16 = DetectUtf16(builder.text())) {
        // Nothing after this says anything the author can use.
        report.Warning(1, 1, "utf16-file", [&](Output& out) { WriteUtf16Advice(out, *utf16); });
        report.Silence();
      }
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
      context.err << "talvane: '";
      WriteFileName(context.err, source.argument());
      context.err << "' changed while it was checked\n";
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

int RunCheck(Context& context, const std::vector<std::string>& args) {
  static constexpr std::array<std::string_view, 1> kPositionals{"FILE"};
  auto command = ParseReportCommand(context, kCheckSynopsis, kPositionals, args);
  if (!command) return kExitFailure;
  int worst = kExitOk;
  for (const std::string& path : command->args.positionals) {
    FileSource source(path, context.files, context.in);
    worst = std::max(worst, CheckFile(context, source, command->diagnostics));
  }
  return worst;
}

}  // namespace talvane_cli
