#include "cli/help_text.h"

#include <array>

namespace talvane_cli {
namespace {

constexpr std::string_view kName = "what the Talvane library reads from a resource file";

constexpr std::array<OptionHelp, 2> kGetOptions{{
    {"--default TEXT", "what a missing entry gives (printed, then exit 1)."},
    {"--capacity N",
     "the host's buffer size in bytes, terminator included, so at most N-1 bytes are printed (no limit without it)."},
}};
constexpr std::array<OptionHelp, 1> kDumpOptions{{
    {"--format text|tsv|json",
     "text (the default): LINE: [SECTION] ID=\"TEXT\"; tsv: a header row, then LINE, SECTION, ID and TEXT separated by "
     "tabs; json: an array of objects with the members line, section, id and text."},
}};
constexpr std::array<OptionHelp, 3> kCheckOptions{{
    {"--strict",
     "notes fail the check too, and lines of prose (notes to the reader, which the format ignores) are "
     "reported as notes."},
    {"--quiet", "print only the summary of each file."},
    {"--format text|json",
     "json: one object a line for each diagnostic, with the members file, line, column, severity (error, warning or "
     "note), "
     "code (stable, for tools) and message (file_hex too, when the name is not UTF-8; compare adds section and id); "
     "no summary."},
}};
constexpr std::array<OptionHelp, 4> kCompareOptions{{
    {"--strict", "notes fail the comparison too."},
    {"--quiet", "print only the summary of each translation."},
    {"--format text|json", "as for check."},
    {"--printf msvc|posix",
     "the host's printf, which says what a directive is: msvc (the default), Microsoft's runtime, which knows "
     "%I64d (long long), %I32d (int), %Id (the size of a pointer), %hs, %ls, %ws, %S (narrow and wide strings), "
     "%hc, %lc, %wc, %C, and refuses %n; posix, C99 with numbered values (%1$s), the ' flag and %S, %C (wide), "
     "and none of Microsoft's."},
}};

constexpr std::array<OptionHelp, 6> kExportOptions{{
    {"-o OUT, --output OUT",
     "write to OUT (through a temporary file beside it, renamed over it) instead of standard output."},
    {"--format po|xliff",
     "PO (gettext) or XLIFF 1.2; without it, from OUT's extension (.po, .pot, .xlf, .xliff), else PO."},
    {"--language LL",
     "the translation's language, for the PO header's Language and XLIFF's target-language; without it, from a "
     "TRANSLATION named like fr.txt or app.de.txt (none for a template)."},
    {"--source-language LL", "XLIFF's source-language (en without it)."},
    {"--previous OLD_BASE",
     "an earlier BASE: a unit whose base text changed since is marked fuzzy, with the old text as #| msgid (XLIFF: "
     "state needs-review-translation)."},
    {"--encoding ENC",
     "the encoding of the resource files, such as CP1252, CP1250, CP1251 or CP932 (UTF-8 without it); a byte that is "
     "no character in it is an error at FILE:LINE:COLUMN."},
}};
constexpr std::array<OptionHelp, 4> kImportOptions{{
    {"-o OUT, --output OUT", "write to OUT (through a temporary file renamed over it) instead of standard output."},
    {"--fuzzy", "take fuzzy translations (XLIFF: needs-review-*) too; without it they count as untranslated."},
    {"--untranslated base|omit",
     "an untranslated unit (empty, or fuzzy without --fuzzy; XLIFF: no target, new or needs-translation) keeps "
     "BASE's text (base, the default), or its line is left out with the dead lines of its key (omit), so the "
     "program's default shows."},
    {"--encoding ENC",
     "the encoding of BASE and of the file written (UTF-8 without it); a translation with a character ENC cannot "
     "represent is refused."},
}};

constexpr std::array<CommandHelp, 6> kCommands{{
    {kGetSynopsis,
     "Print the text that GetResourceString gives for SECTION and ID, and a newline. A missing entry prints nothing "
     "on standard output (or the default) and says so on standard error. FILE - reads standard input.",
     kGetOptions, "0 found, 1 not found, 2 the file could not be loaded."},
    {kDumpSynopsis,
     "List every entry of the table in file order: its line, the section as written, the id and the text. Valid "
     "UTF-8 passes through; backslashes, control bytes and bytes that are not UTF-8 are escaped (\\xHH; in JSON, "
     "control bytes as \\u00HH, and a text or section with bytes that are not UTF-8 has them as U+FFFD and comes "
     "with text_hex or section_hex, its exact bytes in hexadecimal). FILE - reads standard input. Should the load "
     "fail part way (memory running out), the entries printed stay, JSON is closed, and the status is 2.",
     kDumpOptions, "0, or 2 when the file could not be loaded."},
    {kCheckSynopsis,
     "Report, as FILE:LINE:COLUMN: warning: ..., every line whose text is probably lost or misfiled (an entry before "
     "the first header, a remark with '=', a line that starts like an entry but has no '=', a header look-alike, a "
     "duplicate, an id that is not a plain number, a byte-order mark, a UTF-16 file, a NUL byte), notes for what is "
     "kept but easily missed (a text not in UTF-8 in a file that otherwise is), and end each file with a summary. "
     "FILE - reads standard input (once).",
     kCheckOptions,
     "0 no warnings, 1 warnings (or notes with --strict), 2 a file could not be loaded; with several files, the "
     "worst of them."},
    {kCompareSynopsis,
     "Compare each TRANSLATION with BASE, entry by entry as the library matches them: entries of BASE that a "
     "translation lacks (at BASE's line), entries only the translation has, printf-style placeholders that differ in "
     "number, kind or order (%% is text, positional forms such as %1$s may be reordered, flags, width and "
     "precision may differ; a text may not mix numbered and plain forms), empty texts (warnings), a translation in "
     "another encoding than BASE, and texts identical to BASE (notes); each names its entry as [SECTION] ID. Where "
     "BASE's text is a format (it has a placeholder or %%), a % that begins no directive the host's printf knows "
     "(one at the end, %zé, %!) is an error in the translation, as the runtime misreads it, and a warning in BASE, "
     "at its column. A "
     "header of the translation that is not read as one comes with a note, when it makes entries missing. Remarks "
     "with '=', which the format files under id 0, are not compared. FILE - reads standard input (once).",
     kCompareOptions, "0 no warnings, 1 errors or warnings (or notes with --strict), 2 a file could not be loaded."},
    {kExportSynopsis,
     "Write a translation file (PO, or XLIFF 1.2) with one unit for each entry a program gets from BASE, in file "
     "order: later duplicates, entries before the first header and lines hidden by a byte-order mark have none. "
     "Without TRANSLATION it is a template; with it, each unit carries the translation's text for the same key, "
     "matched as the library matches (section names folded for ASCII letters only), a unit it lacks is untranslated, "
     "and its entries that BASE lacks follow as obsolete units (#~ in PO). A PO unit is msgctxt \"[Section]ID\" (the "
     "section as written, the id in decimal), the base text as msgid, #: BASE:LINE, the prose lines right above the "
     "entry as #. notes, and #, c-format where the text is a format as compare reads it by default (a placeholder, "
     "Microsoft's included, or %%). Dates in the header are the template's placeholders, so the output depends only on "
     "the input. An empty translation cannot be told from "
     "none in PO: msgstr \"\" is untranslated. XML 1.0 cannot carry most control characters: a text with one is "
     "refused for XLIFF.",
     kExportOptions,
     "0, or 2 when a file could not be loaded or holds what the format cannot carry (nothing is written)."},
    {kImportSynopsis,
     "Write BASE again, every line as it is (headers, notes, blank lines, dead lines, line ends, ids as written), "
     "except that each live entry's text (the bytes after its first '=') becomes its unit's translation. Units are "
     "matched by their msgctxt (PO) or resname (XLIFF), such as [Menu]1; obsolete units are ignored; units that "
     "match no entry of BASE are reported on standard error with their line, and not written. PO is read as gettext "
     "reads it: continued strings, every escape, #~ obsolete units (ignored), CR LF, a byte-order mark, any charset "
     "the system converts; plural forms are refused. XLIFF 1.2 is read with a real XML parser: namespaces, segments "
     "(seg-source, mrk), inline g, mrk, ph, bpt, ept and it (their text is taken); alt-trans is ignored; x, bx and "
     "ex carry no text and are refused. A translation with a line break, a CR or a NUL is refused at FILE:LINE.",
     kImportOptions,
     "0, 1 when a unit matched no entry of BASE (the file is still written), 2 on a refusal: a file that could not "
     "be loaded, a malformed PO or XLIFF file, a translation a resource file cannot hold (nothing is written, and an "
     "existing OUT is left as it was)."},
}};

constexpr std::string_view kArgumentsNote =
    "Options may come before or after the other arguments; after \"--\" every argument is taken as it is (for a "
    "SECTION that begins with \"--\" or is \"-h\"). A usage error exits with status 2.";

// Writes `text` wrapped at word boundaries to lines of at most `width`
// bytes, each indented by `indent` spaces; `first_indent` for the first.
void WriteWrapped(Output& out, std::string_view text, std::size_t indent, std::size_t width, std::size_t first_indent) {
  std::size_t column = 0;
  bool line_open = false;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (line_open && column + 1 + word.size() > width) {
      out << '\n';
      line_open = false;
    }
    if (!line_open) {
      const std::size_t spaces = column == 0 && first_indent != indent ? first_indent : indent;
      out << std::string_view("                                ", spaces);
      column = spaces;
      first_indent = indent;
      line_open = true;
    } else {
      out << ' ';
      ++column;
    }
    out << word;
    column += word.size();
  }
  out << '\n';
}

}  // namespace

std::span<const CommandHelp> Commands() noexcept { return kCommands; }
std::string_view ToolSummary() noexcept { return kName; }
std::string_view ArgumentsNote() noexcept { return kArgumentsNote; }

void WriteHelp(Output& out, std::string_view version) {
  out << "talvane " << version << ": " << kName << "\n\nUsage:\n";
  for (const CommandHelp& command : kCommands) {
    out << "  " << command.synopsis << '\n';
    WriteWrapped(out, command.text, 6, 80, 6);
    for (const OptionHelp& option : command.options) {
      out << "      " << option.option << ":\n";
      WriteWrapped(out, option.text, 10, 80, 10);
    }
    out << "      Exit status:\n";
    WriteWrapped(out, command.exit_status, 10, 80, 10);
    out << '\n';
  }
  out << "  talvane --help      this text\n"
         "  talvane --version   the version\n\n";
  WriteWrapped(out, kArgumentsNote, 0, 80, 0);
}

}  // namespace talvane_cli
