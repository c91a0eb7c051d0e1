// The catalogue of check's rules: what `talvane check` says about a line,
// given what the line walk made of it. The driver (check.cpp) walks the
// file, asks the table which entries it keeps and decides which lines are
// reported in which walk; the rules here only explain one line each, and
// hold every diagnostic code check writes.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "loader/line_walk.h"
#include "report/diagnostics.h"

namespace talvane_cli::check {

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
  void Report(std::uint64_t line, std::uint64_t column, Code code, Message&& message) {
    diagnostics_.Report(file_, line, column, code, message);
  }

 private:
  Diagnostics& diagnostics_;
  std::string_view file_;
  std::uint64_t from_ = 0;
  std::uint64_t until_ = kNoLine;
  bool silenced_ = false;
};

// Each rule below reports on a line the reporter wants; the caller asks
// Wants first.

// A section header. `first_line` is the line of the section's first
// header when this one opens it again, or kNoLine.
void ReportHeader(Reporter& report, const talvane::Line& line, std::string_view name, std::uint64_t first_line);

// An entry, read as `id` from `id_text`. With `note_non_utf8`, a text with
// bytes that are not UTF-8 is noted: the rest of the file is UTF-8.
void ReportEntry(Reporter& report, const talvane::Line& line, std::string_view id_text, std::uint32_t id,
                 std::string_view text, bool note_non_utf8);

// An entry of the key [section_name] id that the table dropped: the entry
// on `winner_line` (kNoLine when unknown) wins.
void ReportDuplicate(Reporter& report, const talvane::Line& line, std::string_view id_text,
                     std::string_view section_name, std::uint32_t id, std::uint64_t winner_line);

// A line the walk ignored, but a blank one.
void ReportIgnored(Reporter& report, const talvane::Line& line, talvane::IgnoredLine why);

// The NUL byte that ends the text.
void ReportNul(Reporter& report, std::uint64_t line, std::uint64_t column);

// A file in UTF-16, which loads as (nearly) nothing. Returns whether it
// reported one; then nothing after it says anything the author can use.
bool ReportUtf16File(Reporter& report, std::string_view file);

}  // namespace talvane_cli::check
