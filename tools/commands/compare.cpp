// talvane compare BASE TRANSLATION... [--strict] [--quiet] [--format text|json]
//                 [--printf msvc|posix] [--max-bytes N] [--max-growth F]
//
// Loads the base and each translation as the library does, into the model
// of a loaded file (resource/resource_file.h), which notes where each entry
// the table keeps was written, watching the walk for look-alike headers and
// the encoding. Entries are matched as a program
// finds them: by section name without regard to ASCII case and by id, the
// first entry of a key being the one that counts; a section opened twice
// is one section. Then, per translation:
//   - each entry of the base that the translation lacks (at the base's line);
//   - each entry only the translation has (obsolete, or a mistyped id);
//   - placeholders that differ (translation/placeholders.h), an empty text where the
//     base has one (warnings), a text the same as the base's (a note:
//     often one left untranslated);
//   - a printf directive that the runtime (--printf) misreads, in a text
//     whose base is a format: an error, as it breaks the program for sure;
//   - with --max-bytes and --max-growth, texts that a host's buffer will
//     cut (translation/text_limits.h).
// The base's own broken directives are warnings, told once before the
// translations, with a summary of the base's own.
// JSON adds, after each translation's findings, how far it is, and at the
// end the sum over all of them (report/progress.h).
// Remarks with "=" (resource/remark.h) are left out on both sides: no program asks
// for them, and check warns about them. Every diagnostic about an entry
// names it ([Menu] 2), and in JSON carries its "section" and "id".
//
// A section header of the translation that the walk does not read (a
// byte-order mark before it, a tab, text after "]") makes many entries
// missing at once: a note at its line says so, once for each section of
// the base that lacks entries. A translation in another encoding than the
// base (UTF-8 against CP1252) is a warning: a program reads both in one.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/compare.h"
#include "commands/translation_common.h"
#include "loader/loader.h"
#include "report/diagnostics.h"
#include "report/escape.h"
#include "resource/file_source.h"
#include "resource/key_code.h"
#include "resource/line_shape.h"
#include "resource/remark.h"
#include "resource/resource_file.h"
#include "table/string_table.h"
#include "text/bom.h"
#include "text/utf16.h"
#include "text/utf8.h"
#include "translation/placeholders.h"
#include "translation/text_limits.h"

namespace talvane_cli {
namespace {

constexpr std::array<Positional, 2> kPositionals{{{.name = "BASE"}, {.name = "TRANSLATION", .repeats = true}}};
constexpr std::array<Option, 6> kOptions{{
    {.name = "strict", .help = "notes fail the comparison too."},
    {.name = "quiet", .help = "print only the summary of each translation."},
    {.name = "format",
     .value = "text|json",
     .help = "as for check; JSON adds an object for each translation (\"type\": \"language\": its entries "
             "translated and untranslated, its findings) and one for all (\"type\": \"summary\")."},
    {.name = "printf",
     .value = "msvc|posix",
     .help = "the host's printf, which says what a directive is: msvc (the default), Microsoft's runtime, which knows "
             "%I64d (long long), %I32d (int), %Id (the size of a pointer), %hs, %ls, %ws, %S (narrow and wide "
             "strings), %hc, %lc, %wc, %C, and refuses %n; posix, C99 with numbered values (%1$s), the ' flag and "
             "%S, %C (wide), and none of Microsoft's."},
    {.name = "max-bytes",
     .value = "N",
     .help = "a warning for each translation longer than N bytes, which a host's buffer of N + 1 bytes (the "
             "terminator included) cuts, perhaps inside a character."},
    {.name = "max-growth",
     .value = "F",
     .help = "a warning for each translation more than F times as long as the base's text, in bytes (1.5: half as "
             "long again)."},
}};
constexpr std::array<Example, 1> kExamples{{
    {"talvane compare en.txt de.txt fr.txt",
     "Reports, for each translation, the entries it lacks or adds and the texts whose placeholders differ from "
     "en.txt."},
}};

}  // namespace

int RunCompare(Context& context, const ParsedArgs& parsed);

const Command kCompareCommand{
    .name = "compare",
    .positionals = kPositionals,
    .options = kOptions,
    .description =
        "Compare each TRANSLATION with BASE, entry by entry as the library matches them: entries of BASE that a "
        "translation lacks (at BASE's line), entries only the translation has, printf-style placeholders that differ "
        "in number, kind or order (%% is text, positional forms such as %1$s may be reordered, flags, width and "
        "precision may differ; a text may not mix numbered and plain forms), empty texts (warnings), a translation "
        "in another encoding than BASE, texts identical to BASE (notes), and with --max-bytes or --max-growth texts "
        "that a host's buffer would cut; each names its entry as [SECTION] ID. "
        "Where BASE's text is a format (it has a placeholder or %%), a % that begins no directive the host's printf "
        "knows (one at the end, %zé, %!) is an error in the translation, as the runtime misreads it, and a warning in "
        "BASE, at its column. A header of the translation that is not read as one comes with a note, when it makes "
        "entries missing. "
        "Remarks with '=', which the format files under id 0, are not compared. FILE - reads standard input (once).",
    .exit_status = "0 no warnings, 1 errors or warnings (or notes with --strict), 2 a file could not be loaded.",
    .examples = kExamples,
    .run = RunCompare,
};

namespace {

using talvane::StringTable;

// A line that looks like a section header, but the walk did not take it
// for one (resource/line_shape.h): the entries below it land in another section, or
// in none.
struct HiddenHeader {
  std::uint64_t line;
  std::uint64_t column;
  std::string name;      // the section it was meant to open
  std::string_view why;  // "a tab before '['"
};

// A place in a file, for a diagnostic.
struct Place {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// What compare sees of a file's walk beyond the model.
struct FileNotes {
  std::optional<Utf16> utf16;
  std::vector<HiddenHeader> hidden_headers;  // of a translation: the first for each section of the base
  Utf8Survey encoding;                       // of the whole file
  std::optional<Place> first_not_utf8;       // the first byte of a text that is not UTF-8
  std::optional<Place> first_non_ascii;      // the first byte of a text that is not ASCII
};

// One file, loaded, with the places of its entries in file order.
struct LoadedFile {
  ResourceFile file;
  FileNotes notes;

  // Whether a program asking for (section, id) gets an entry that counts:
  // no remark.
  bool Has(std::optional<StringTable::SectionRef> section, std::uint32_t id) const {
    return section && file.table.Contains(*section, id) && !file.remarks.contains(CodeOf(*section, id));
  }
};

// Watches the walk of one file for look-alike headers and its encoding.
class NotesWatcher final : public LineWatcher {
 public:
  // `base`, for a translation: the base, whose sections a hidden header
  // may have been meant to open. Only the first such header of each of
  // them is kept, so that a file of look-alikes costs no more than the
  // base has sections.
  NotesWatcher(FileNotes& notes, const ResourceFile* base) : notes_(notes), base_(base) {
    if (base_ != nullptr) hinted_.assign(base_->table.section_count(), 0);
  }

  void OnFile(std::string_view text) override {
    notes_.utf16 = DetectUtf16(text);
    notes_.encoding = SurveyUtf8(text);
  }
  void OnEntryLine(const talvane::Line& line, std::string_view text) override {
    NoteHiddenHeader(line);
    NoteEncoding(line, text);
  }
  void OnIgnoredLine(const talvane::Line& line, talvane::IgnoredLine why) override {
    if (why != talvane::IgnoredLine::kBlank) NoteHiddenHeader(line);
  }

 private:
  static std::uint64_t ColumnOf(std::size_t offset) noexcept { return static_cast<std::uint64_t>(offset) + 1; }

  void NoteHiddenHeader(const talvane::Line& line) {
    if (base_ == nullptr) return;
    std::size_t start = 0;
    while (start < line.text.size() && line.text[start] == ' ') ++start;
    const std::string_view rest = line.text.substr(start);
    std::size_t mark = 0;
    std::string_view why;
    if (StartsWithUtf8ByteOrderMark(rest)) {
      mark = kUtf8ByteOrderMark.size();
      why = "a UTF-8 byte-order mark before it";
    } else if (line.number == 1 && start == 0 && StartsWithUtf16ByteOrderMark(rest)) {
      mark = 2;
      why = "a UTF-16 byte-order mark before it";
    }
    if (mark != 0) {
      if (const auto name = HeaderNameOf(rest.substr(mark))) KeepHiddenHeader(line, start, *name, why);
      return;
    }
    const HeaderLookalike look = ExplainNonHeader(line.text);
    switch (look.miss) {
      case HeaderMiss::kNone: return;
      case HeaderMiss::kWhiteSpaceBeforeBracket: why = "white space before '['"; break;
      case HeaderMiss::kTextAfterBracket: why = "text after ']'"; break;
      case HeaderMiss::kNoClosingBracket: why = "no ']' at its end"; break;
    }
    // The name it was meant to have: what the brackets hold, or all after "[".
    const std::size_t open = line.text.find('[');
    const std::size_t close = line.text.rfind(']');
    std::string_view name = close != std::string_view::npos && close > open
                                ? line.text.substr(open + 1, close - open - 1)
                                : line.text.substr(open + 1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    KeepHiddenHeader(line, look.at, name, why);
  }

  void KeepHiddenHeader(const talvane::Line& line, std::size_t at, std::string_view name, std::string_view why) {
    const auto section = base_->table.SectionOf(name);
    if (!section || hinted_[*section]) return;
    hinted_[*section] = 1;
    notes_.hidden_headers.push_back({line.number, ColumnOf(at), std::string(name), why});
  }

  void NoteEncoding(const talvane::Line& line, std::string_view text) {
    const auto offset = [&](std::size_t at) { return static_cast<std::size_t>(text.data() - line.text.data()) + at; };
    if (!notes_.first_not_utf8) {
      if (const std::size_t at = FirstInvalidUtf8(text); at != std::string_view::npos) {
        notes_.first_not_utf8 = Place{line.number, ColumnOf(offset(at))};
      }
    }
    if (!notes_.first_non_ascii) {
      for (std::size_t at = 0; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) < 0x80) continue;
        notes_.first_non_ascii = Place{line.number, ColumnOf(offset(at))};
        break;
      }
    }
  }

  FileNotes& notes_;
  const ResourceFile* base_;
  std::vector<unsigned char> hinted_;  // by section of the base: a hidden header for it is kept (0 or 1)
};

talvane::LoadStatus Load(FileSource& source, LoadedFile* loaded, const LoadedFile* base = nullptr) {
  NotesWatcher watcher(loaded->notes, base == nullptr ? nullptr : &base->file);
  ResourcePlan plan;
  plan.watcher = &watcher;
  return LoadResourceFile(source, &loaded->file, plan);
}

// The section of `to` that a program reaches by the name of `from`'s
// section `section`, if any, found once for each.
class SectionMap {
 public:
  SectionMap(const ResourceFile& from, const ResourceFile& to) : from_(from), to_(to) {}
  std::optional<StringTable::SectionRef> operator()(const ResourceEntry& place) {
    if (place.section >= map_.size()) map_.resize(place.section + 1);
    if (!map_[place.section]) map_[place.section] = to_.table.SectionOf(from_.SectionOf(place));
    return *map_[place.section];
  }

 private:
  const ResourceFile& from_;
  const ResourceFile& to_;
  std::vector<std::optional<std::optional<StringTable::SectionRef>>> map_;
};

void WriteEntryName(Output& out, const ResourceFile& file, const ResourceEntry& place) {
  out << '[';
  WriteShort(out, file.SectionOf(place));
  out << "] " << place.id;
}

ReportedEntry ReportedEntryOf(const ResourceFile& file, const ResourceEntry& place) {
  return ReportedEntry{file.SectionOf(place), place.id};
}

// 'NAME', a file name in a message.
void WriteQuotedName(Output& out, std::string_view name) {
  out << '\'';
  WriteFileName(out, name);
  out << '\'';
}

bool IsUtf8(const FileNotes& file) { return file.encoding.multibyte && !file.encoding.invalid; }

// A base and a translation in different encodings: one UTF-8, the other
// not (CP1252, Latin-1). A program reads both in one, so the texts of one
// of them come out garbled. Reported at the translation's first text that
// shows it.
void ReportEncodings(const FileNotes& b, std::string_view base_name, const FileNotes& t, std::string_view name,
                     Diagnostics& diagnostics) {
  const bool translation_utf8 = IsUtf8(t);
  if (!(IsUtf8(b) && t.encoding.invalid) && !(b.encoding.invalid && translation_utf8)) return;
  const Place place = (translation_utf8 ? t.first_non_ascii : t.first_not_utf8).value_or(Place{});
  diagnostics.Report(name, place.line, place.column, Code::kEncodingDiffers, [&](Output& out) {
    out << (translation_utf8 ? "the translation is UTF-8, but the base "
                             : "the translation is not UTF-8, but the base ");
    WriteQuotedName(out, base_name);
    out << (translation_utf8 ? " is not" : " is")
        << " (CP1252 or Latin-1, perhaps); a program reads both in one encoding, so one of them shows garbled: "
           "save the translation as the base is saved";
  });
}

struct CompareFile {
  FileSource& source;
  LoadedFile& loaded;
};

// Warns about each broken directive of a text of the base that is a
// format. Returns whether there was one.
bool ReportBrokenDirectives(const LoadedFile& b, std::string_view base_name, PrintfDialect dialect,
                            Diagnostics& diagnostics) {
  bool any = false;
  for (const ResourceEntry& place : b.file.entries) {
    if (place.remark) continue;
    const PlaceholderValues values = FormatOf(b.file.TextOf(place), dialect);
    if (!values.format) continue;
    for (const BrokenDirective& broken : values.broken) {
      any = true;
      diagnostics.Report(base_name, place.line, place.text_column + broken.offset, Code::kBasePlaceholderInvalid,
                         ReportedEntryOf(b.file, place), [&](Output& out) {
                           WriteEntryName(out, b.file, place);
                           WriteBrokenDirective(out << ": ", broken);
                         });
    }
  }
  return any;
}

// Compares one translation with the base, and counts how far it is into
// *progress. Returns whether it has errors or warnings (or notes, when
// strict).
bool CompareWith(CompareFile base, CompareFile translation, PrintfDialect dialect, const TextLimits& limits,
                 Diagnostics& diagnostics, Progress* progress) {
  const std::string_view base_name = base.source.name();
  const std::string_view name = translation.source.name();
  LoadedFile& b = base.loaded;
  LoadedFile& t = translation.loaded;
  std::size_t found = 0;
  std::size_t only_here = 0;

  ReportEncodings(b.notes, base_name, t.notes, name, diagnostics);

  SectionMap to_translation(b.file, t.file);
  std::vector<std::size_t> missing_by_section(b.file.table.section_count());
  for (const ResourceEntry& place : b.file.entries) {
    if (place.remark) continue;
    if (t.Has(to_translation(place), place.id)) {
      ++found;
      continue;
    }
    ++missing_by_section[place.section];
    diagnostics.Report(base_name, place.line, 1, Code::kMissingEntry, ReportedEntryOf(b.file, place), [&](Output& out) {
      WriteEntryName(out << "entry ", b.file, place);
      WriteQuotedName(out << " is missing in ", name);
    });
  }
  // Why many are missing at once: a header of the translation that the
  // walk did not read, for a section of the base that lacks entries. One
  // note for each such section.
  for (const HiddenHeader& hidden : t.notes.hidden_headers) {
    const auto section = b.file.table.SectionOf(hidden.name);
    if (!section || missing_by_section[*section] == 0) continue;
    const std::size_t missing = missing_by_section[*section];
    missing_by_section[*section] = 0;
    diagnostics.Report(name, hidden.line, hidden.column, Code::kHeaderNotRead, [&](Output& out) {
      out << "'[";
      WriteShort(out, hidden.name);
      out << "]' is not read as a section header (" << hidden.why << "); that may be why ";
      Diagnostics::WriteCount(out, missing, "entry", "entries");
      out << " of [";
      WriteShort(out, hidden.name);
      out << "] " << (missing == 1 ? "is" : "are") << " missing (talvane check explains the line)";
    });
  }

  SectionMap to_base(t.file, b.file);
  for (const ResourceEntry& place : t.file.entries) {
    if (place.remark) continue;
    const std::optional<StringTable::SectionRef> section = to_base(place);
    if (!b.Has(section, place.id)) {
      ++only_here;
      diagnostics.Report(name, place.line, 1, Code::kObsoleteEntry, ReportedEntryOf(t.file, place), [&](Output& out) {
        WriteEntryName(out << "entry ", t.file, place);
        WriteQuotedName(out << " is not in the base ", base_name);
        out << " (obsolete, or a mistyped section or id)";
      });
      continue;
    }
    // The base's table finds the text, by its own keyed hashing.
    const std::string_view want = *b.file.table.FindText(*section, place.id);
    const std::string_view have = t.file.TextOf(place);
    if (have.empty() && !want.empty()) {
      ++progress->untranslated;
      diagnostics.Report(name, place.line, place.text_column, Code::kEmptyText, ReportedEntryOf(t.file, place),
                         [&](Output& out) {
                           WriteEntryName(out << "entry ", t.file, place);
                           WriteQuoted(out << " has an empty text; the base has ", want);
                         });
      continue;
    }
    for (const PlaceholderProblem& problem : ComparePlaceholders(want, have, dialect)) {
      const std::uint64_t column = place.text_column + (problem.at_placeholder ? problem.offset : 0);
      diagnostics.Report(name, place.line, column, problem.code, ReportedEntryOf(t.file, place), [&](Output& out) {
        WriteEntryName(out, t.file, place);
        WritePlaceholderProblem(out << ": ", problem);
      });
    }
    for (const LengthProblem& problem : CheckLength(want, have, limits)) {
      diagnostics.Report(name, place.line, place.text_column, problem.code, ReportedEntryOf(t.file, place),
                         [&](Output& out) {
                           WriteEntryName(out, t.file, place);
                           WriteLengthProblem(out << ": ", problem, limits);
                         });
    }
    ++(have == want && !MayStayTheSame(want) ? progress->untranslated : progress->translated);
    if (!have.empty() && have == want) {
      diagnostics.Report(name, place.line, place.text_column, Code::kSameAsBase, ReportedEntryOf(t.file, place),
                         [&](Output& out) {
                           WriteEntryName(out, t.file, place);
                           WriteQuoted(out << ": text is the same as the base's, ", have);
                           out << " (not translated yet?)";
                         });
    }
  }

  const std::size_t entries = b.file.entries.size() - b.file.remark_count;
  progress->entries = entries;
  progress->untranslated += entries - found;
  progress->obsolete = only_here;
  progress->errors = diagnostics.errors();
  progress->warnings = diagnostics.warnings();
  progress->notes = diagnostics.notes();
  return diagnostics.Summary(name, [&](Output& out) {
    out << "; " << found << " of the " << entries << " entries of ";
    WriteQuotedName(out, base_name);
    out << ", ";
    Diagnostics::WriteCount(out, only_here, "entry", "entries");
    out << " not in it";
  });
}

}  // namespace

std::string LanguageOfTranslation(std::string_view file) {
  if (std::string language = LanguageOfFileName(file); !language.empty()) return language;
  // "messages_fr.po", "app-pt_BR.txt": the longest end of the name after a
  // '_' or '-' that names a language.
  std::string stem = LanguageOfFile(file);
  for (std::size_t at = 0; at < stem.size(); ++at) {
    if (stem[at] != '_' && stem[at] != '-') continue;
    if (std::string language = LanguageOfFileName(std::string_view(stem).substr(at + 1)); !language.empty()) {
      return language;
    }
  }
  return stem;
}

std::optional<PrintfDialect> ParsePrintfDialect(Context& context, const ParsedArgs& parsed) {
  if (const auto name = parsed.Value("printf")) {
    const auto index = ChoiceOf(*context.command->FindOption("printf"), *name);
    if (!index) {
      ReportUsageError(context, "unknown printf dialect '" + *name + "'");
      return std::nullopt;
    }
    return *index == 0 ? PrintfDialect::kMsvc : PrintfDialect::kPosix;
  }
  return PrintfDialect::kMsvc;
}

std::optional<TextLimits> ParseTextLimits(Context& context, const ParsedArgs& parsed) {
  TextLimits limits;
  if (const auto given = parsed.Value("max-bytes")) {
    limits.max_bytes = ParseUint32(*given);
    if (!limits.max_bytes) {
      ReportUsageError(context, "--max-bytes takes a number of bytes, 0 to 4294967295, not '" + *given + "'");
      return std::nullopt;
    }
  }
  if (const auto given = parsed.Value("max-growth")) {
    limits.max_growth = ParseGrowth(*given);
    if (!limits.max_growth) {
      ReportUsageError(context, "--max-growth takes a factor above 0 such as 1.5, not '" + *given + "'");
      return std::nullopt;
    }
  }
  return limits;
}

int CompareResourceFiles(Context& context, FileSource& base_source, std::span<const CompareTarget> translations,
                         Diagnostics& diagnostics, const TextLimits& limits, PrintfDialect dialect,
                         const CompareDone& done, std::optional<std::string>* base_name) {
  LoadedFile base;
  if (const auto status = Load(base_source, &base); status != talvane::LoadStatus::kOk) {
    return ReportLoadFailure(context, base_source.argument(), status);
  }
  // A file the format cannot read makes every entry look missing: say why
  // once instead.
  const auto unreadable = [&](FileSource& source, const LoadedFile& file) {
    if (!file.notes.utf16) return false;
    diagnostics.Report(source.name(), 1, 1, Code::kUtf16File,
                       [&](Output& out) { WriteUtf16Advice(out, *file.notes.utf16); });
    diagnostics.Summary(source.name(), [](Output& out) { out << "; not compared"; });
    return true;
  };
  if (unreadable(base_source, base)) return kExitFinding;
  *base_name = base_source.name();

  int worst = kExitOk;
  if (ReportBrokenDirectives(base, base_source.name(), dialect, diagnostics)) {
    diagnostics.Summary(base_source.name(), [](Output&) {});
    worst = kExitFinding;
  }
  for (const CompareTarget& target : translations) {
    FileSource source(std::string(target.path), context.files, context.in);
    const auto translation = std::make_unique<LoadedFile>();
    if (const auto status = Load(source, translation.get(), &base); status != talvane::LoadStatus::kOk) {
      worst = std::max(worst, ReportLoadFailure(context, source.argument(), status));
      continue;
    }
    diagnostics.SetTranslation(source.name());
    if (unreadable(source, *translation)) {
      worst = std::max(worst, kExitFinding);
    } else {
      Progress progress;
      if (CompareWith({base_source, base}, {source, *translation}, dialect, limits, diagnostics, &progress)) {
        worst = std::max(worst, kExitFinding);
      }
      done(target.index, source.name(), progress);
    }
    diagnostics.SetTranslation({});
  }
  return worst;
}

int RunCompare(Context& context, const ParsedArgs& parsed) {
  auto report = ParseDiagnostics(context, parsed);
  if (!report) return kExitFailure;
  const auto limits = ParseTextLimits(context, parsed);
  if (!limits) return kExitFailure;
  const auto dialect = ParsePrintfDialect(context, parsed);
  if (!dialect) return kExitFailure;
  const std::vector<std::string>& files = parsed.positionals;
  std::vector<CompareTarget> translations;
  for (std::size_t i = 1; i < files.size(); ++i) translations.push_back({i - 1, files[i]});
  const bool json = report->format() == DiagnosticFormat::kJson;
  std::vector<LanguageProgress> languages;
  std::optional<std::string> base_name;
  FileSource base(files[0], context.files, context.in);
  const int status = CompareResourceFiles(
      context, base, translations, *report, *limits, *dialect,
      [&](std::size_t, std::string_view name, const Progress& progress) {
        if (!json) return;
        languages.push_back({std::string(name), LanguageOfTranslation(name), progress});
        WriteLanguageJson(context.out, base_name.value_or(""), languages.back());
      },
      &base_name);
  if (json && base_name) WriteSummaryJson(context.out, *base_name, languages);
  return status;
}

}  // namespace talvane_cli
