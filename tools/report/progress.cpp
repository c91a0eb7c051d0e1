/*
 * Computes and prints how complete translations are. The caller fills a Progress for each
 * language; the summary and the table sum these with Add, so a total's percent weighs each
 * language by its entries. Percentages go through WritePercent, in integer arithmetic that cuts.
 * The table is first built as strings, since a column's width is known only after its last row.
 */
#include "report/progress.h"

#include <algorithm>
#include <array>
#include <vector>

#include "report/escape.h"

namespace talvane_cli {

void Progress::Add(const Progress& other) noexcept {
  entries += other.entries;
  translated += other.translated;
  fuzzy += other.fuzzy;
  untranslated += other.untranslated;
  obsolete += other.obsolete;
  errors += other.errors;
  warnings += other.warnings;
  notes += other.notes;
}

// Both separators count on every platform. "po/fr.ca.po" gives "fr.ca", as only the last extension
// goes; ".po" stays whole because its dot comes first; "po/" leaves an empty name, so the argument
// itself is returned.
std::string LanguageOfFile(std::string_view file) {
  std::string_view name = file;
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
  return std::string(name.empty() ? file : name);
}

bool MayStayTheSame(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '%') {
      // Flags, width, precision, a length, then the conversion: no letter
      // of a language.
      ++at;
      while (at < text.size() &&
             std::string_view("0123456789$#-+ .*hlLjztqI'").find(text[at]) != std::string_view::npos) {
        ++at;
      }
      // `at` now rests on the conversion, which the loop's own step passes over. In "%-5d" the
      // scan skips "-" and "5" and stops at "d"; in "%%" it stops at once on the second sign. A
      // lone "%" at the end simply ends the loop.
      continue;
    }
    if (c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

void WritePercent(Output& out, std::uint64_t part, std::uint64_t whole) {
  // 7 of 12 is 7000 / 12 = 583 tenths, written 58.3; 1999 of 2000 is 999, written 99.9. part *
  // 1000 must fit in 64 bits.
  const std::uint64_t tenths = whole == 0 ? 1000 : part * 1000 / whole;
  out << tenths / 10 << '.' << tenths % 10;
}

namespace {

// Leaves out the braces, so that each caller can put its own members in front. The percent goes
// out as a bare JSON number.
void WriteCounts(Output& out, const Progress& counts) {
  out << R"("entries": )" << counts.entries << R"(, "translated": )" << counts.translated << R"(, "fuzzy": )"
      << counts.fuzzy << R"(, "untranslated": )" << counts.untranslated << R"(, "obsolete": )" << counts.obsolete
      << R"(, "errors": )" << counts.errors << R"(, "warnings": )" << counts.warnings << R"(, "notes": )"
      << counts.notes << R"(, "problems": )" << counts.problems() << R"(, "percent": )";
  WritePercent(out, counts.translated, counts.entries);
}

// The number of characters `text` shows as: its UTF-8 sequences' first bytes.
std::size_t WidthOf(std::string_view text) {
  // Continuation bytes look like 10xxxxxx, so "Öffnen" has 7 bytes and counts as 6. This relies on
  // valid UTF-8, which Shown provides for names.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Shown(std::string_view name) {
  StringOutput text;
  WriteFileName(text, name);
  return text.text();
}

std::string Number(std::uint64_t number) {
  StringOutput text;
  text << number;
  return text.text();
}

std::string Bar(const Progress& counts) {
  constexpr std::uint64_t kCells = 20;
  // Cells by the translated and fuzzy entries so far, cut: a bar is full
  // only when every entry is translated.
  if (counts.entries == 0) return std::string(kCells, '#');  // nothing to translate: done
  const std::uint64_t translated = counts.translated * kCells / counts.entries;
  // Cutting the sum and then subtracting fills the bar when nothing is untranslated: 1 translated
  // and 2 fuzzy of 3 give 6 and 20 - 6 = 14 cells, where cutting each alone would give 6 and 13.
  // Translated plus fuzzy must not exceed the entries, or the fill below would run past the bar's
  // end.
  const std::uint64_t fuzzy = (counts.translated + counts.fuzzy) * kCells / counts.entries - translated;
  std::string bar(kCells, '.');
  std::fill_n(bar.begin(), translated, '#');
  std::fill_n(bar.begin() + static_cast<std::ptrdiff_t>(translated), fuzzy, '~');
  return bar;
}

}  // namespace

void WriteLanguageJson(Output& out, std::string_view base, const LanguageProgress& language) {
  out << R"({"type": "language", )";
  WriteJsonMember(out, "file", language.file);
  out << ", ";
  WriteJsonMember(out, "language", language.language);
  out << ", ";
  WriteJsonMember(out, "base", base);
  out << ", ";
  WriteCounts(out, language.counts);
  out << "}\n";
}

void WriteSummaryJson(Output& out, std::string_view base, std::span<const LanguageProgress> languages) {
  Progress total;
  for (const LanguageProgress& language : languages) total.Add(language.counts);
  out << R"({"type": "summary", )";
  WriteJsonMember(out, "base", base);
  out << R"(, "languages": )" << static_cast<std::uint64_t>(languages.size()) << ", ";
  WriteCounts(out, total);
  out << "}\n";
}

void WriteProgressTable(Output& out, std::span<const LanguageProgress> languages) {
  // Cells: language, bar, done/entries, percent, fuzzy, untranslated,
  // obsolete, problems, file. The first and last are left-aligned.
  constexpr std::size_t kColumns = 9;
  using Row = std::array<std::string, kColumns>;
  std::vector<Row> rows;
  rows.push_back({"language", "translated", "", "", "fuzzy", "untranslated", "obsolete", "problems", "file"});
  const auto row_of = [](std::string name, const Progress& counts, std::string file) {
    StringOutput percent;
    WritePercent(percent, counts.translated, counts.entries);
    percent << '%';
    return Row{std::move(name),
               Bar(counts),
               Number(counts.translated) + '/' + Number(counts.entries),
               percent.text(),
               Number(counts.fuzzy),
               Number(counts.untranslated),
               Number(counts.obsolete),
               Number(counts.problems()),
               std::move(file)};
  };
  Progress total;
  for (const LanguageProgress& language : languages) {
    // Names are escaped before they are measured, so a tab in one takes the two columns of \t and
    // cannot shift the table.
    rows.push_back(row_of(Shown(language.language), language.counts, Shown(language.file)));
    total.Add(language.counts);
  }
  // For a single language the total would only repeat its row.
  if (languages.size() > 1) rows.push_back(row_of("total", total, ""));

  std::array<std::size_t, kColumns> widths{};
  // The total's row has to be in `rows` by now, as its sums can be the widest numbers of their
  // columns.
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < kColumns; ++i) widths[i] = std::max(widths[i], WidthOf(row[i]));
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    std::string line;
    for (std::size_t i = 0; i < kColumns; ++i) {
      const std::size_t pad = widths[i] - std::min(widths[i], WidthOf(row[i]));
      const bool left = i == 0 || i == 1 || i == kColumns - 1;
      if (i != 0) line += "  ";
      if (r == 0 && (i == 2 || i == 3)) {
        line.append(widths[i], ' ');
        continue;
      }
      if (!left) line.append(pad, ' ');
      line += row[i];
      if (left && i != kColumns - 1) line.append(pad, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace talvane_cli
