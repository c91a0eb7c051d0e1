/*
 * Writes the status of all translations as a single HTML document, from top to bottom.
 * WriteStatusPage sums the languages first, because the headline figures come before the table;
 * then follow a WriteRow for each language, a total, and a section of findings per language. Names
 * and messages pass through WriteHtml, while numbers, tags and the tool's own words are written
 * directly. Class names in the tags tie the elements to their rules in kStyle.
 */
#include "report/status_page.h"

#include "report/escape.h"
#include "report/message.h"

namespace talvane_cli {
namespace {

// The bars' colours; tests/tool/status_page.py looks for them in a
// screenshot of the page.
constexpr std::string_view kStyle = R"(
body { font-family: sans-serif; margin: 2em; color: #222; background: #fff; }
h1 { font-size: 1.6em; }
h2 { font-size: 1.2em; margin-top: 2em; }
table { border-collapse: collapse; }
th, td { padding: 0.3em 0.6em; text-align: right; vertical-align: middle; }
th { border-bottom: 1px solid #999; }
.name { text-align: left; }
.bar { display: flex; width: 200px; height: 18px; background: #cfd8dc; }
.bar span { display: block; height: 100%; }
.translated { background: #2e7d32; }
.fuzzy { background: #f9a825; }
.problems td { text-align: left; font-family: monospace; }
.problems td.place, .problems td.code { white-space: nowrap; }
.error, .warning { color: #b71c1c; }
.note { color: #455a64; }
)";

// Text from a file or a message, for HTML: escaped as a file name is (no
// control byte, valid UTF-8), then as HTML.
void WriteHtml(Output& out, std::string_view bytes) {
  // The first pass yields valid UTF-8, whose multi-byte characters hold only bytes of 0x80 and up,
  // so the second can go byte by byte without taking part of a character for markup. Quotes are
  // replaced too, which lets the text stand in an attribute value as well.
  StringOutput shown;
  WriteEscaped(shown, bytes, Escaping::kName);
  for (const char c : shown.text()) {
    switch (c) {
      case '&': out << "&amp;"; break;
      case '<': out << "&lt;"; break;
      case '>': out << "&gt;"; break;
      case '"': out << "&quot;"; break;
      case '\'': out << "&#39;"; break;
      default: out << c;
    }
  }
}

// A CSS width: 7 of 12 gives "width: 58.3%". Widths are cut, so 1 translated and 2 fuzzy of 3 take
// 33.3% and 66.6% and stay within the bar.
void WriteWidth(Output& out, std::uint64_t part, std::uint64_t whole) {
  out << "width: ";
  WritePercent(out, part, whole);
  out << '%';
}

// The nine cells must keep the order of the headings in WriteStatusPage: the percent stands under
// Translated, the count under Of entries. The bar holds no text, so its label gives the percent to
// screen readers.
void WriteRow(Output& out, std::string_view language, const Progress& counts, std::string_view file) {
  out << "<tr><td class=\"name\">";
  WriteHtml(out, language);
  out << R"(</td><td><div class="bar" role="img" aria-label=")";
  WritePercent(out, counts.translated, counts.entries);
  out << R"(% translated"><span class="translated" style=")";
  WriteWidth(out, counts.translated, counts.entries);
  out << R"("></span><span class="fuzzy" style=")";
  WriteWidth(out, counts.fuzzy, counts.entries);
  out << R"("></span></div></td><td>)";
  WritePercent(out, counts.translated, counts.entries);
  out << "%</td><td>" << counts.translated << " / " << counts.entries << "</td><td>" << counts.fuzzy << "</td><td>"
      << counts.untranslated << "</td><td>" << counts.obsolete << "</td><td>" << counts.problems()
      << "</td><td class=\"name\">";
  WriteHtml(out, file);
  out << "</td></tr>\n";
}

}  // namespace

void WriteStatusPage(Output& out, std::string_view base, std::span<const LanguageStatus> languages) {
  Progress total;
  for (const LanguageStatus& language : languages) total.Add(language.progress.counts);
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Translation status of ";
  WriteHtml(out, base);
  out << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<h1>Translation status of ";
  WriteHtml(out, base);
  out << "</h1>\n<p>" << static_cast<std::uint64_t>(languages.size())
      << (languages.size() == 1 ? " language, " : " languages, ");
  // Without languages this is 0 of 0 entries, which WritePercent shows as 100.0.
  WritePercent(out, total.translated, total.entries);
  out << "% translated: " << total.translated << " of " << total.entries << " entries, " << total.fuzzy << " fuzzy, "
      << total.untranslated << " untranslated; " << total.problems() << " problems.</p>\n"
      << "<table class=\"status\">\n<tr><th class=\"name\">Language</th><th class=\"name\">Progress</th>"
         "<th>Translated</th><th>Of entries</th><th>Fuzzy</th><th>Untranslated</th><th>Obsolete</th><th>Problems</th>"
         "<th class=\"name\">File</th></tr>\n";
  for (const LanguageStatus& language : languages) {
    WriteRow(out, language.progress.language, language.progress.counts, language.progress.file);
  }
  if (languages.size() > 1) WriteRow(out, "total", total, "");
  out << "</table>\n";

  for (const LanguageStatus& language : languages) {
    out << "<h2>";
    WriteHtml(out, language.progress.language);
    out << " (";
    WriteHtml(out, language.progress.file);
    out << "): ";
    // Counts the findings, whereas the table's figure comes from the Progress; the caller must
    // fill both from the same results for them to agree.
    Diagnostics::WriteCount(out, language.findings.size(), "problem", "problems");
    out << "</h2>\n";
    // A language without findings keeps its heading, which then says so, but gets no empty table.
    if (language.findings.empty()) continue;
    out << "<table class=\"problems\">\n<tr><th class=\"name\">Where</th><th class=\"name\">Severity</th>"
           "<th class=\"name\">Code</th><th class=\"name\">Finding</th></tr>\n";
    for (const Finding& finding : language.findings) {
      const CodeInfo& info = InfoOf(finding.code);
      out << "<tr><td class=\"place\">";
      WriteHtml(out, finding.file);
      out << ':' << finding.line;
      if (finding.column != 0) out << ':' << finding.column;
      // The severity's name doubles as the CSS class, so a word changed in NameOf needs its rule
      // in kStyle changed too. The code's name is not escaped and must hold no HTML characters.
      out << "</td><td class=\"" << NameOf(info.severity) << "\">" << NameOf(info.severity)
          << "</td><td class=\"code\">" << info.name << "</td><td>";
      WriteHtml(out, finding.message);
      out << "</td></tr>\n";
    }
    out << "</table>\n";
  }
  out << "</body>\n</html>\n";
}

}  // namespace talvane_cli
