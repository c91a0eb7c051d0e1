// The rules of check, line by line: see check_rules.h.
#include "commands/check_rules.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "loader/id_text.h"
#include "report/escape.h"
#include "resource/line_shape.h"
#include "resource/remark.h"
#include "text/bom.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace talvane_cli::check {
namespace {

using talvane::IgnoredLine;
using talvane::Line;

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
  Code code;
  std::string_view what;  // after "id 'TEXT'"
};
constexpr std::array<IdShapeReport, 5> kIdShapeReports{{
    {IdShape::kNoDigits, Code::kIdNoDigits, " has no digits"},
    {IdShape::kWraps, Code::kIdWraps, " is larger than 4294967295 and wraps"},
    {IdShape::kSign, Code::kIdSign, " has a sign"},
    {IdShape::kLeadingZeros, Code::kIdLeadingZeros, " has leading zeros"},
    {IdShape::kTextAfterDigits, Code::kIdTextAfterDigits, " has text after its digits"},
}};

std::size_t FirstNonSpace(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}
std::uint64_t ColumnOf(const Line& line, const char* at) noexcept {
  return static_cast<std::uint64_t>(at - line.text.data()) + 1;
}

// A UTF-8 byte-order mark at the start of the line (after spaces), or a
// UTF-16 one at the start of a file that is no UTF-16 to the library
// (DetectUtf16): its lines are read, the first with two bytes in front.
// Returns whether it explained the line whole: it hid a header. With
// `only_hiding`, one that hides nothing (before prose) is not reported.
bool ReportByteOrderMark(Reporter& report, const Line& line, const Fate& fate, bool only_hiding) {
  const std::size_t start = FirstNonSpace(line.text);
  const std::string_view rest = line.text.substr(start);
  std::string_view mark;
  if (StartsWithUtf8ByteOrderMark(rest)) {
    mark = kUtf8ByteOrderMark;
  } else if (line.number == 1 && start == 0 && StartsWithUtf16ByteOrderMark(rest)) {
    mark = rest.substr(0, 2);
  } else {
    return false;
  }
  const bool utf8 = mark.size() == kUtf8ByteOrderMark.size();
  const auto name = HeaderNameOf(rest.substr(mark.size()));
  if (!name && only_hiding) return false;
  report.Report(line.number, start + 1, Code::kByteOrderMark, [&](Output& out) {
    if (utf8) {
      out << "UTF-8 byte-order mark";
    } else {
      out << "UTF-16 byte-order mark (" << (mark == kUtf16LittleEndianMark ? "FF FE" : "FE FF") << ')';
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
bool ReportHeaderLookalike(Reporter& report, const Line& line, const Fate& fate) {
  const HeaderLookalike look = ExplainNonHeader(line.text);
  if (look.miss == HeaderMiss::kNone) return false;
  report.Report(line.number, look.at + 1, Code::kHeaderLookalike, [&](Output& out) {
    out << "not a section header: ";
    switch (look.miss) {
      case HeaderMiss::kWhiteSpaceBeforeBracket:
        if (line.text[look.at] == '\t') {
          out << "a tab";
        } else {
          out << "white space ";
          WriteQuoted(out, line.text.substr(look.at, 1));
        }
        out << " before '[' (only spaces may come first)";
        break;
      case HeaderMiss::kTextAfterBracket:
        out << "text after ']' (";
        WriteQuoted(out, TrimTrailingSpaces(line.text.substr(look.at)));
        out << ')';
        break;
      case HeaderMiss::kNoClosingBracket: out << "no ']' at its end"; break;
      case HeaderMiss::kNone: break;
    }
    out << "; the line is ";
    WriteFate(out, fate);
  });
  return true;
}

void ReportIdText(Reporter& report, const Line& line, std::string_view id_text, std::uint32_t id) {
  const IdReading reading = ClassifyIdText(id_text);
  const std::uint64_t column = ColumnOf(line, id_text.data() + reading.at);
  switch (reading.shape) {
    case IdShape::kPlain: return;
    case IdShape::kEmpty:
      report.Report(line.number, column, Code::kIdEmpty,
                    [](Output& out) { out << "entry without an id is read as id 0"; });
      return;
    case IdShape::kWhiteSpaceBefore:
      report.Report(line.number, column, Code::kIdWhiteSpace,
                    [&](Output& out) { out << "white space before the id is skipped; read as id " << id; });
      return;
    default: break;
  }
  if (reading.shape == IdShape::kNoDigits && IsRemarkIdText(id_text)) {
    report.Report(line.number, column, Code::kRemarkEntry, [](Output& out) {
      out << "a remark with '=' is read as an entry with id 0 (only lines without '=' are ignored)";
    });
    return;
  }
  for (const IdShapeReport& shape : kIdShapeReports) {
    if (shape.shape != reading.shape) continue;
    report.Report(line.number, column, shape.code, [&](Output& out) {
      WriteQuoted(out << "id ", TrimTrailingWhiteSpace(id_text));
      out << shape.what << "; read as id " << id;
    });
  }
}

// Spaces or tabs at either end of a text are part of it, and easily
// missed: "5 = Open" files " Open".
void ReportTextEdges(Reporter& report, const Line& line, std::string_view text) {
  if (text.empty()) return;
  const auto is_edge = [](char c) { return c == ' ' || c == '\t'; };
  if (!is_edge(text.front()) && !is_edge(text.back())) return;
  report.Report(line.number, ColumnOf(line, text.data()), Code::kTextEdgeSpace,
                [&](Output& out) { WriteQuoted(out << "white space at the edge of the text is kept: ", text); });
}

// A text in another encoding than the rest of the file: pasted from a
// file in CP1252, say. A program shows it in the one code page it uses
// for them all, so it comes out garbled there.
void ReportNonUtf8(Reporter& report, const Line& line, std::string_view text) {
  const std::size_t at = FirstInvalidUtf8(text);
  if (at == std::string_view::npos) return;
  report.Report(line.number, ColumnOf(line, text.data() + at), Code::kTextNotUtf8, [&](Output& out) {
    WriteQuoted(out << "text has bytes that are not UTF-8, in a file that is otherwise UTF-8: ", text.substr(at));
  });
}

}  // namespace

void ReportHeader(Reporter& report, const Line& line, std::string_view name, std::uint64_t first_line) {
  if (first_line != kNoLine) {
    report.Report(line.number, ColumnOf(line, name.data() - 1), Code::kSectionReopened, [&](Output& out) {
      WriteQuoted(out << "section ", name);
      out << " is opened again (first on line " << first_line << "); its entries join the earlier ones";
    });
  }
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
    report.Report(line.number, ColumnOf(line, name.data()), Code::kSectionNameSpaces, [&](Output& out) {
      WriteQuoted(out << "section name ", name);
      out << " has spaces at its edge; lookups trim the name they are given, so none reaches it";
    });
  }
}

void ReportEntry(Reporter& report, const Line& line, std::string_view id_text, std::uint32_t id, std::string_view text,
                 bool note_non_utf8) {
  const Fate fate{"read as an entry", true, id};
  const bool explained = ReportByteOrderMark(report, line, fate, false) || ReportHeaderLookalike(report, line, fate);
  if (!explained) ReportIdText(report, line, id_text, id);
  ReportTextEdges(report, line, text);
  if (note_non_utf8) ReportNonUtf8(report, line, text);
}

void ReportDuplicate(Reporter& report, const Line& line, std::string_view id_text, std::string_view section_name,
                     std::uint32_t id, std::uint64_t winner_line) {
  report.Report(line.number, ColumnOf(line, id_text.data()), Code::kDuplicateEntry, [&](Output& out) {
    out << "duplicate entry [";
    WriteShort(out, section_name);
    out << "] " << id << " is dropped; ";
    // Only a file changed between the walks leaves the winner unseen.
    if (winner_line != kNoLine) {
      out << "the entry on line " << winner_line << " wins";
    } else {
      out << "an earlier entry wins";
    }
  });
}

void ReportIgnored(Reporter& report, const Line& line, IgnoredLine why) {
  const bool before_header = why == IgnoredLine::kBeforeFirstHeader;
  const Fate fate{before_header ? "ignored, as it comes before the first section header" : "ignored, as it has no '='"};
  if (ReportByteOrderMark(report, line, fate, true) || ReportHeaderLookalike(report, line, fate)) return;
  const auto first = ColumnOf(line, line.text.data() + FirstNonSpace(line.text));
  if (before_header && line.text.find('=') != std::string_view::npos) {
    report.Report(line.number, first, Code::kEntryBeforeHeader,
                  [](Output& out) { out << "entry before the first section header is ignored"; });
  } else if (StartsLikeAnEntry(line.text)) {
    report.Report(line.number, first, Code::kEntryWithoutEquals,
                  [&](Output& out) { out << "line starts like an entry but has no '='; it is ignored"; });
  } else if (report.strict()) {
    // Prose: a note to the reader, ignored as its author meant.
    report.Report(line.number, first, Code::kProseIgnored, [&](Output& out) {
      out << (before_header ? "text before the first section header is ignored" : "line without '=' is ignored");
    });
  }
}

void ReportNul(Reporter& report, std::uint64_t line, std::uint64_t column) {
  report.Report(line, column, Code::kNulByte,
                [](Output& out) { out << "NUL byte ends the text; the rest of the file is not read"; });
}

bool ReportUtf16File(Reporter& report, std::string_view file) {
  const auto utf16 = DetectUtf16(file);
  if (!utf16) return false;
  report.Report(1, 1, Code::kUtf16File, [&](Output& out) { WriteUtf16Advice(out, *utf16); });
  return true;
}

}  // namespace talvane_cli::check
