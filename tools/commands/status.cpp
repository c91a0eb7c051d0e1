// talvane status BASE TRANSLATION... [--format text|json|html] [-o OUT] [--max-bytes N] [--max-growth F]
//                [--printf msvc|posix]
//
// How far each translation is, for the people who run a translation: of
// the base's entries, how many each language has translated, fuzzy or
// untranslated, how many it has that the base lacks, and how many problems
// compare finds in it (report/progress.h says what each count is). A
// resource file is compared by compare's own code (commands/compare.h),
// so that its problems are compare's, one for one. A PO or XLIFF file
// (by its extension: .po, .pot, .xlf, .xliff) is read as import reads it
// and held to the same rules, unit by unit: placeholders, texts the same as
// the base's, the limits of --max-bytes and --max-growth, entries without a
// unit, and units without an entry; its fuzzy units (PO "#, fuzzy", XLIFF
// state needs-review-*) are counted as such, and its obsolete ones (#~,
// translate="no") as obsolete.
//
// Shown as a table with a bar per language, as JSON lines (one object per
// language, then the sum), or as one HTML page that stands alone
// (report/status_page.h).
#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/compare.h"
#include "commands/translation_common.h"
#include "report/escape.h"
#include "report/message.h"
#include "report/status_page.h"
#include "resource/resource_file.h"
#include "translation/placeholders.h"
#include "translation/po_file.h"
#include "translation/xliff_file.h"

namespace talvane_cli {
namespace {

constexpr std::array<Positional, 2> kPositionals{{{.name = "BASE"}, {.name = "TRANSLATION", .repeats = true}}};
constexpr std::array<Option, 5> kOptions{{
    {.name = "format",
     .value = "text|json|html",
     .help = "a table with a bar per language (text, the default); JSON, one object a line for each language and "
             "one for the sum (\"type\": \"language\" and \"summary\"); or one HTML page with no script and no "
             "style from outside, each language's problems listed with their file and line."},
    {.name = "output",
     .alias = 'o',
     .value = "OUT",
     .help = "write to OUT (through a temporary file renamed over it) instead of standard output."},
    {.name = "max-bytes", .value = "N", .help = "as for compare: translations longer than N bytes are problems."},
    {.name = "max-growth",
     .value = "F",
     .help = "as for compare: translations more than F times as long as the base's text are problems."},
    {.name = "printf",
     .value = "msvc|posix",
     .help = "as for compare: the host's printf (msvc, the default, or posix), which says which directives a "
             "translation breaks."},
}};
constexpr std::array<Example, 2> kExamples{{
    {"talvane status en.txt de.txt fr.po",
     "Prints a line for each language: a bar and the share of en.txt's entries translated, then the entries fuzzy, "
     "untranslated and obsolete, and the problems that compare finds."},
    {"talvane status en.txt po/*.po --format html -o status.html",
     "Writes one page with every language's bar and its problems, to open in a browser or keep from a CI run."},
}};

}  // namespace

int RunStatus(Context& context, const ParsedArgs& parsed);

const Command kStatusCommand{
    .name = "status",
    .positionals = kPositionals,
    .options = kOptions,
    .description =
        "Show how far each TRANSLATION of BASE is: of BASE's entries, those it translates, those fuzzy (a PO or XLIFF "
        "file marks them for review) and those untranslated (missing, empty, or the same as BASE's text where that "
        "text has letters to translate), with the share translated; the entries only it has (obsolete); and the "
        "problems compare reports about it (errors, warnings and notes). Then the sum over all languages. BASE's own "
        "broken printf directives are warned about on standard error, as compare warns. A TRANSLATION "
        "named .po, .pot, .xlf or .xliff is read as import reads it, its units held to compare's rules; any other "
        "is a resource file, compared as compare does. Each language is named by its file (de.txt, app.de.po and "
        "po/de.po are de). FILE - reads standard input (once), as a resource file.",
    .exit_status =
        "0, 1 when a translation could not be compared (UTF-16; said on standard error), 2 when a file "
        "could not be loaded or read, or OUT could not be written.",
    .examples = kExamples,
    .run = RunStatus,
};

namespace {

enum class UnitFormat { kNone, kPo, kXliff };

UnitFormat UnitFormatOf(std::string_view path) {
  if (path.ends_with(".po") || path.ends_with(".pot")) return UnitFormat::kPo;
  if (path.ends_with(".xlf") || path.ends_with(".xliff")) return UnitFormat::kXliff;
  return UnitFormat::kNone;
}

// A unit of either format, as status needs it.
struct StatusUnit {
  std::optional<std::string> context;
  std::string text;
  bool has_text = false;  // translated, or fuzzy
  bool fuzzy = false;
  bool obsolete = false;
  std::uint64_t line = 0;
  std::uint64_t text_line = 0;
};

// The units of a PO or XLIFF file, or nothing after its error reported. Of
// an XLIFF's several <file> elements, the one whose original names
// base_name is read, as import reads it.
std::optional<std::vector<StatusUnit>> ReadUnits(Context& context, FileSource& source, std::string_view base_name,
                                                 UnitFormat format) {
  std::string document;
  {
    talvane::ByteBuffer bytes;
    if (const auto status = source.Read(&bytes); status != talvane::LoadStatus::kOk) {
      ReportLoadFailure(context, source.argument(), status);
      return std::nullopt;
    }
    if (bytes.size() != 0) document.assign(bytes.data(), bytes.size());
  }
  std::vector<StatusUnit> units;
  std::optional<TranslationFileError> error;
  if (format == UnitFormat::kXliff) {
    error = ReadXliff(document, base_name, [&](XliffUnit&& unit) {
      StatusUnit u;
      if (!unit.context.empty()) u.context = std::move(unit.context);
      u.line = unit.line;
      u.text_line = unit.target_line != 0 ? unit.target_line : unit.line;
      u.obsolete = unit.obsolete;
      const XliffTargetState state = TargetStateOf(unit);
      // An empty target in a final state is an empty translation.
      u.has_text = unit.target && state != XliffTargetState::kUntranslated;
      u.fuzzy = state == XliffTargetState::kNeedsReview;
      if (unit.target) u.text = std::move(*unit.target);
      units.push_back(std::move(u));
    });
  } else {
    error = ReadPo(document, [&](PoEntry&& entry) {
      StatusUnit u;
      u.context = std::move(entry.context);
      u.line = entry.line;
      u.text_line = entry.msgstr_line;
      u.obsolete = entry.obsolete;
      u.has_text = !entry.msgstr.empty();
      u.fuzzy = entry.fuzzy;
      u.text = std::move(entry.msgstr);
      units.push_back(std::move(u));
    });
  }
  if (error) {
    ReportFileError(context, source.name(), error->line, error->column, error->message);
    return std::nullopt;
  }
  return units;
}

// The base, read as export and import read it, for the units of PO and
// XLIFF files: its live entries, remarks left out as compare leaves them.
struct UnitBase {
  ResourceFile file;
  std::vector<const ResourceEntry*> entries;  // remarks left out
};

void WriteEntryName(Output& out, const ResourceFile& file, const ResourceEntry& entry) {
  out << '[';
  WriteShort(out, file.SectionOf(entry));
  out << "] " << entry.id;
}

// Holds a PO or XLIFF file's units to compare's rules; counts into
// *progress, reports into `diagnostics`.
void CompareUnits(const UnitBase& base, std::string_view base_name, std::string_view name,
                  const std::vector<StatusUnit>& units, const TextLimits& limits, PrintfDialect dialect,
                  Diagnostics& diagnostics, Progress* progress) {
  const ResourceFile& file = base.file;
  progress->entries = base.entries.size();
  // By index in file.entries: the line of the unit that names it, 0: none.
  std::vector<std::uint64_t> unit_of(file.entries.size(), 0);
  for (const StatusUnit& unit : units) {
    if (unit.obsolete) {
      ++progress->obsolete;
      continue;
    }
    const auto entry_name = unit.context ? ParseContext(*unit.context) : std::nullopt;
    const ResourceEntry* entry = entry_name ? file.Find(entry_name->section, entry_name->id) : nullptr;
    if (entry != nullptr && entry->remark) entry = nullptr;
    const std::size_t index = entry != nullptr ? static_cast<std::size_t>(entry - file.entries.data()) : 0;
    if (entry == nullptr || unit_of[index] != 0) {
      ++progress->obsolete;
      diagnostics.Report(name, unit.line, 0, Code::kObsoleteEntry, [&](Output& out) {
        if (unit.context) {
          WriteQuoted(out << "unit ", *unit.context);
        } else {
          out << "a unit without a context (msgctxt or resname such as [Menu]1)";
        }
        if (entry != nullptr) {
          out << " is a second unit for its entry (the first is on line " << unit_of[index] << ')';
          return;
        }
        WriteFileName(out << " matches no entry of the base '", base_name);
        out << "' (obsolete, or a mistyped section or id)";
      });
      continue;
    }
    unit_of[index] = unit.line;
    const std::string_view want = file.TextOf(*entry);
    const std::string_view have = unit.text;
    if (!unit.has_text) {
      ++progress->untranslated;
      continue;
    }
    for (const PlaceholderProblem& problem : ComparePlaceholders(want, have, dialect)) {
      diagnostics.Report(name, unit.text_line, 0, problem.code, [&](Output& out) {
        WriteEntryName(out, file, *entry);
        WritePlaceholderProblem(out << ": ", problem);
      });
    }
    for (const LengthProblem& problem : CheckLength(want, have, limits)) {
      diagnostics.Report(name, unit.text_line, 0, problem.code, [&](Output& out) {
        WriteEntryName(out, file, *entry);
        WriteLengthProblem(out << ": ", problem, limits);
      });
    }
    if (have == want) {
      diagnostics.Report(name, unit.text_line, 0, Code::kSameAsBase, [&](Output& out) {
        WriteEntryName(out, file, *entry);
        WriteQuoted(out << ": text is the same as the base's, ", have);
        out << " (not translated yet?)";
      });
    }
    if (unit.fuzzy) {
      ++progress->fuzzy;
    } else {
      ++(have == want && !MayStayTheSame(want) ? progress->untranslated : progress->translated);
    }
  }
  for (const ResourceEntry* entry : base.entries) {
    const auto index = static_cast<std::size_t>(entry - file.entries.data());
    if (unit_of[index] != 0) continue;
    ++progress->untranslated;
    diagnostics.Report(base_name, file.LineNumberOf(*entry), 1, Code::kMissingEntry, [&](Output& out) {
      WriteEntryName(out << "entry ", file, *entry);
      WriteFileName(out << " is missing in '", name);
      out << '\'';
    });
  }
  progress->errors = diagnostics.errors();
  progress->warnings = diagnostics.warnings();
  progress->notes = diagnostics.notes();
  diagnostics.Summary(name, [](Output&) {});
}

}  // namespace

int RunStatus(Context& context, const ParsedArgs& parsed) {
  const auto format = ParseFormat(context, parsed);
  if (!format) return kExitFailure;
  const auto limits = ParseTextLimits(context, parsed);
  if (!limits) return kExitFailure;
  const auto dialect = ParsePrintfDialect(context, parsed);
  if (!dialect) return kExitFailure;
  const auto output = parsed.Value("output");
  const std::vector<std::string>& files = parsed.positionals;
  if (std::count(files.begin(), files.end(), "-") > 1) {
    return ReportUsageError(context, "standard input ('-') given more than once");
  }
  for (const std::string& input : files) {
    if (RefuseOutputOverInput(context, output, {&input})) return kExitFailure;
  }

  NullOutput nowhere;
  Diagnostics diagnostics(nowhere, DiagnosticFormat::kText, true, false);
  std::vector<Finding> findings;
  diagnostics.KeepFindings([&](Finding&& finding) { findings.push_back(std::move(finding)); });
  std::vector<std::optional<LanguageStatus>> languages(files.size() - 1);
  std::vector<Finding> not_compared;  // about a translation that could not be compared
  std::vector<Finding> about_base;    // the base's broken directives, about no translation
  const auto not_its_own = [&](Finding&& finding) {
    (finding.code == Code::kBasePlaceholderInvalid ? about_base : not_compared).push_back(std::move(finding));
  };
  // The findings since the last translation: those about `name` are its own.
  const auto take_findings = [&](std::size_t index, std::string_view name, const Progress& progress) {
    LanguageStatus status{{std::string(name), LanguageOfTranslation(name), progress}, {}};
    for (Finding& finding : findings) {
      if (finding.translation == name) {
        status.findings.push_back(std::move(finding));
      } else {
        not_its_own(std::move(finding));
      }
    }
    findings.clear();
    languages[index] = std::move(status);
  };

  std::vector<CompareTarget> resources;
  std::vector<CompareTarget> unit_files;
  for (std::size_t i = 1; i < files.size(); ++i) {
    (UnitFormatOf(files[i]) == UnitFormat::kNone ? resources : unit_files).push_back({i - 1, files[i]});
  }
  // One source for both reads of the base, so that standard input serves both.
  FileSource base_source(files[0], context.files, context.in);
  std::optional<std::string> compared_base;
  int status = CompareResourceFiles(context, base_source, resources, diagnostics, *limits, *dialect, take_findings,
                                    &compared_base);
  // The base could not be loaded, or read (UTF-16): nothing to count against.
  const bool base_failed = !compared_base;
  const std::string base_name = compared_base.value_or("");
  for (Finding& finding : findings) not_its_own(std::move(finding));
  findings.clear();
  if (!base_failed && !unit_files.empty()) {
    const auto base = std::make_unique<UnitBase>();
    // The index by key, for the units' lookups.
    ResourcePlan plan;
    plan.lines = true;
    if (const auto load = LoadResourceFile(base_source, &base->file, plan); load != talvane::LoadStatus::kOk) {
      return ReportLoadFailure(context, base_source.argument(), load);
    }
    for (const ResourceEntry& entry : base->file.entries) {
      if (!entry.remark) base->entries.push_back(&entry);
    }
    for (const CompareTarget& target : unit_files) {
      FileSource source(std::string(target.path), context.files, context.in);
      const auto units = ReadUnits(context, source, base_source.name(), UnitFormatOf(target.path));
      if (!units) {
        status = kExitFailure;
        continue;
      }
      diagnostics.SetTranslation(source.name());
      Progress progress;
      CompareUnits(*base, base_source.name(), source.name(), *units, *limits, *dialect, diagnostics, &progress);
      diagnostics.SetTranslation({});
      take_findings(target.index, source.name(), progress);
    }
  }
  for (const std::vector<Finding>* list : {&about_base, &not_compared}) {
    for (const Finding& finding : *list) {
      WriteFileMessage(context.err, finding.file, finding.line, finding.column, InfoOf(finding.code).severity,
                       finding.message);
    }
  }

  std::vector<LanguageStatus> shown;
  for (std::optional<LanguageStatus>& language : languages) {
    if (language) shown.push_back(std::move(*language));
  }
  int exit = status == kExitFailure ? kExitFailure : (not_compared.empty() ? kExitOk : kExitFinding);
  if (base_failed) return exit;
  ResultOutput result(context, output, false);
  if (*format == 2) {
    WriteStatusPage(result, base_name, shown);
  } else {
    std::vector<LanguageProgress> progress;
    progress.reserve(shown.size());
    for (const LanguageStatus& language : shown) progress.push_back(language.progress);
    if (*format == 0) {
      WriteProgressTable(result, progress);
    } else {
      for (const LanguageProgress& language : progress) WriteLanguageJson(result, base_name, language);
      WriteSummaryJson(result, base_name, progress);
    }
  }
  return result.Finish(exit);
}

}  // namespace talvane_cli
