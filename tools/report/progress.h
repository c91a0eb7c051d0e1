// How far each translation is: what status shows as a table, a page or
// JSON, and what compare adds to its JSON.
//
// Of the base's entries, each is, in a translation, translated, fuzzy (a
// PO or XLIFF file says that its translation needs review) or
// untranslated (missing, empty, or the same as the base's text where a
// text is not expected to stay the same); the three add up to the base's
// entries. Obsolete entries are those the translation has and the base
// lacks. Problems are compare's errors, warnings and notes about the
// translation.
//
// JSON, one object a line (as compare's diagnostics are):
//   {"type": "language", "file": "de.txt", "language": "de", "base": "base.txt",
//    "entries": 12, "translated": 7, "fuzzy": 0, "untranslated": 5, "obsolete": 1,
//    "errors": 0, "warnings": 6, "notes": 1, "problems": 7, "percent": 58.3}
//   {"type": "summary", "base": "base.txt", "languages": 2, "entries": 24, ...}
// The summary's counts are the languages' sums, and its percent is of its
// own counts. A percent is cut, never rounded up, to one decimal: 100.0
// only when every entry is translated.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "report/output.h"

namespace talvane_cli {

struct Progress {
  std::uint64_t entries = 0;
  std::uint64_t translated = 0;
  std::uint64_t fuzzy = 0;
  std::uint64_t untranslated = 0;
  std::uint64_t obsolete = 0;
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
  std::uint64_t notes = 0;

  std::uint64_t problems() const noexcept { return errors + warnings + notes; }
  void Add(const Progress& other) noexcept;
};

struct LanguageProgress {
  std::string file;      // the translation, as named
  std::string language;  // its name: the file's, without folders and extension ("de" for po/de.po)
  Progress counts;
};

// "de" for "po/de.txt", "fr_CA" for "fr_CA.po"; the name itself when that
// leaves nothing.
std::string LanguageOfFile(std::string_view file);

// Whether a translation may keep the base's text: it holds no letter
// outside its printf placeholders ("%s%%", "12:00", "->"). Any byte
// above ASCII counts as a letter.
bool MayStayTheSame(std::string_view text) noexcept;

// "58.3": tenths of a percent of `part` in `whole`, cut; 100.0 for none of
// none.
void WritePercent(Output& out, std::uint64_t part, std::uint64_t whole);

void WriteLanguageJson(Output& out, std::string_view base, const LanguageProgress& language);
void WriteSummaryJson(Output& out, std::string_view base, std::span<const LanguageProgress> languages);

// The terminal's table: a line per language with a bar (# translated,
// ~ fuzzy, . untranslated), then the total.
void WriteProgressTable(Output& out, std::span<const LanguageProgress> languages);

}  // namespace talvane_cli
