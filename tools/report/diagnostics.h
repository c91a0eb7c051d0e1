// Diagnostics: what check and compare report, in one form for people and
// one for programs.
//
//   text  FILE:LINE:COLUMN: warning: MESSAGE   and a summary line per file
//   json  {"file": ..., "line": ..., "column": ..., "severity": "warning",
//          "code": "duplicate-entry", "message": ...}   one object a line,
//          compare adds "section" and "id" for the entry it compared,
//          and "translation", the translation compared (the file of a
//          missing entry is the base); its summaries are progress
//          objects (report/progress.h)
//
// A file name is written as escape.h writes names: a line end or a byte
// that is not UTF-8 in it cannot break the line or the JSON. In JSON, a
// name that is not UTF-8 has "file_hex" after "file", with its bytes, as
// a section that is not has "section_hex".
//
// Each diagnostic has a code (report/diagnostic_codes.h), which gives its
// severity. The text form is a file message (report/message.h). A message
// is made in a buffer first, so that either form can carry it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "report/diagnostic_codes.h"
#include "report/escape.h"
#include "report/output.h"

namespace talvane_cli {

enum class DiagnosticFormat { kText, kJson };

// The entry that a diagnostic is about, as the file names it: its
// section's name as written, and its id. (The library's talvane::EntryKey
// is the key it files an entry under, the name folded.)
struct ReportedEntry {
  std::string_view section;
  std::uint32_t id = 0;
};

// One diagnostic as reported, for a caller that keeps them (status lists
// them on its page). The message is as the command made it, unescaped.
struct Finding {
  std::string file;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  Code code = Code::kMissingEntry;
  std::string message;
  std::string translation;  // as SetTranslation named it
};

class Diagnostics {
 public:
  // With `quiet`, diagnostics are counted, not written; summaries still
  // are. With `strict`, notes fail a file as warnings do.
  Diagnostics(Output& out, DiagnosticFormat format, bool quiet, bool strict)
      : out_(out), format_(format), quiet_(quiet), strict_(strict) {}

  // Reports one diagnostic; `message(Output&)` writes its text (one line,
  // without a line end).
  template <class Message>
  void Report(std::string_view file, std::uint64_t line, std::uint64_t column, Code code, Message&& message) {
    Report(file, line, column, code, std::nullopt, message);
  }
  template <class Message>
  void Report(std::string_view file, std::uint64_t line, std::uint64_t column, Code code,
              std::optional<ReportedEntry> entry, Message&& message) {
    const Severity severity = InfoOf(code).severity;
    ++(severity == Severity::kError ? errors_ : severity == Severity::kWarning ? warnings_ : notes_);
    if (quiet_ && !keep_) return;
    message_.Clear();
    message(static_cast<Output&>(message_));
    if (keep_) keep_(Finding{std::string(file), line, column, code, message_.text(), translation_});
    if (!quiet_) Write(file, line, column, code, entry, message_.text());
  }

  // Every diagnostic reported from now on is given to `keep` too, quiet
  // or not.
  void KeepFindings(std::function<void(Finding&&)> keep) { keep_ = std::move(keep); }

  // The translation that the diagnostics from now on are about (JSON:
  // "translation"); empty: none.
  void SetTranslation(std::string_view name) {
    // Cleared apart: g++ 12 for MinGW takes the assignment of an empty
    // view, whose data may be null, for a null dereference.
    if (name.empty()) {
      translation_.clear();
    } else {
      translation_ = name;
    }
  }
  DiagnosticFormat format() const noexcept { return format_; }

  std::uint64_t errors() const noexcept { return errors_; }
  std::uint64_t warnings() const noexcept { return warnings_; }
  std::uint64_t notes() const noexcept { return notes_; }

  bool strict() const noexcept { return strict_; }

  // "FILE: 2 warnings, 1 note; " and `rest` (text form only), for the
  // counts since the last summary, errors first where there were some
  // ("FILE: 1 error, 2 warnings, ..."); then counts anew. Returns whether
  // the file failed: it had errors or warnings, or notes when strict.
  template <class Rest>
  bool Summary(std::string_view file, Rest&& rest) {
    const bool failed = errors_ != 0 || warnings_ != 0 || (strict_ && notes_ != 0);
    if (format_ == DiagnosticFormat::kText) {
      WriteFileName(out_, file);
      out_ << ": ";
      if (errors_ != 0) {
        WriteCount(out_, errors_, "error", "errors");
        out_ << ", ";
      }
      WriteCount(out_, warnings_, "warning", "warnings");
      out_ << ", ";
      WriteCount(out_, notes_, "note", "notes");
      rest(out_);
      out_ << '\n';
    }
    errors_ = 0;
    warnings_ = 0;
    notes_ = 0;
    return failed;
  }

  // "1 entry", "2 entries".
  static void WriteCount(Output& out, std::uint64_t count, std::string_view singular, std::string_view plural);

 private:
  void Write(std::string_view file, std::uint64_t line, std::uint64_t column, Code code,
             std::optional<ReportedEntry> entry, std::string_view message);

  Output& out_;
  DiagnosticFormat format_;
  bool quiet_;
  bool strict_;
  StringOutput message_;
  std::function<void(Finding&&)> keep_;
  std::string translation_;
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
  std::uint64_t notes_ = 0;
};

}  // namespace talvane_cli
