// talvane export BASE [TRANSLATION] [-o OUT] [--format po|xliff] [--language LL]
//                [--source-language LL] [--previous OLD_BASE] [--encoding ENC]
//
// Writes a translation file with one unit for each entry a program can get
// from BASE, in file order: the table as the library loads it, so a later
// duplicate, an entry before the first header or a line hidden by a
// byte-order mark has none. With TRANSLATION, each unit carries the text
// that a program gets from it for the same key (section names folded as
// the library folds them); a unit it lacks is untranslated, and its entries
// that BASE lacks follow as obsolete units, so no translator's text is
// lost. With OLD_BASE, a unit whose base text changed since is marked for
// review, with the old text beside it.
//
// Nothing is written until everything is known to be writable: the output
// goes out as it is made, with -o into a temporary file renamed over OUT at
// the end, else held in an unnamed temporary file until it is whole; a
// refusal part way leaves nothing.
#include <array>
#include <memory>

#include "commands/commands.h"
#include "commands/translation_common.h"
#include "translation/placeholders.h"
#include "translation/po_file.h"
#include "translation/xliff_file.h"

#ifndef TALVANE_VERSION_TEXT
#error "TALVANE_VERSION_TEXT comes from the CMake project version"
#endif

namespace talvane_cli {
namespace {

constexpr std::array<Positional, 2> kPositionals{{{.name = "BASE"}, {.name = "TRANSLATION", .optional = true}}};
constexpr std::array<Option, 6> kOptions{{
    {.name = "output",
     .alias = 'o',
     .value = "OUT",
     .help = "write to OUT (through a temporary file beside it, renamed over it) instead of standard output."},
    {.name = "format",
     .value = "po|xliff",
     .help = "PO (gettext) or XLIFF 1.2; without it, from OUT's extension (.po, .pot, .xlf, .xliff), else PO."},
    {.name = "language",
     .value = "LL",
     .help = "the translation's language, for the PO header's Language and XLIFF's target-language; without it, "
             "from a TRANSLATION named like fr.txt or app.de.txt (none for a template)."},
    {.name = "source-language", .value = "LL", .help = "XLIFF's source-language (en without it)."},
    {.name = "previous",
     .value = "OLD_BASE",
     .help = "an earlier BASE: a unit whose base text changed since is marked fuzzy, with the old text as #| msgid "
             "(XLIFF: state needs-review-translation)."},
    {.name = "encoding",
     .value = "ENC",
     .help = "the encoding of the resource files, such as CP1252, CP1250, CP1251 or CP932 (UTF-8 without it); a "
             "byte that is no character in it is an error at FILE:LINE:COLUMN."},
}};
constexpr std::array<Example, 1> kExamples{{
    {"talvane export en.txt de.txt -o de.po",
     "Writes a PO file for a translator's tool (Poedit, Weblate): one unit an entry of en.txt, each carrying the "
     "text of de.txt under the same section and id, if it has one."},
}};

}  // namespace

int RunExport(Context& context, const ParsedArgs& parsed);

const Command kExportCommand{
    .name = "export",
    .positionals = kPositionals,
    .options = kOptions,
    .description =
        "Write a translation file (PO, or XLIFF 1.2) with one unit for each entry a program gets from BASE, in file "
        "order: later duplicates, entries before the first header and lines hidden by a byte-order mark have none. "
        "Without TRANSLATION it is a template; with it, each unit carries the translation's text for the same key, "
        "matched as the library matches (section names folded for ASCII letters only), a unit it lacks is "
        "untranslated, and its entries that BASE lacks follow as obsolete units (#~ in PO). A PO unit is msgctxt "
        "\"[Section]ID\" (the section as written, the id in decimal), the base text as msgid, #: BASE:LINE, the prose "
        "lines right above the entry as #. notes, and #, c-format where the text has printf placeholders. Dates in "
        "the header are the template's placeholders, so the output depends only on the input. An empty translation "
        "cannot be told from none in PO: msgstr \"\" is untranslated. XML 1.0 cannot carry most control characters: "
        "a text with one is refused for XLIFF.",
    .exit_status =
        "0, or 2 when a file could not be loaded or holds what the format cannot carry (nothing is written).",
    .examples = kExamples,
    .run = RunExport,
};

namespace {

// A resource file the export reads, with its name.
struct ExportInput {
  std::unique_ptr<FileSource> source;
  std::unique_ptr<ResourceFile> file;
};

// Loads `path` (with the notes above each entry for the base), or reports
// why not and gives nothing.
std::optional<ExportInput> LoadInput(Context& context, const std::string& path, const ResourceEncoding& encoding,
                                     bool notes) {
  ExportInput input{std::make_unique<FileSource>(path, context.files, context.in), std::make_unique<ResourceFile>()};
  ResourcePlan plan;
  plan.notes = notes;
  if (!LoadInEncoding(context, *input.source, encoding, input.file.get(), plan)) return std::nullopt;
  return input;
}

// Makes each unit from the files and hands it to the format, which refuses
// a text it cannot carry: reported, and then nothing more is made.
class UnitMaker {
 public:
  UnitMaker(Context& context, const ResourceEncoding& encoding, TranslationWriter& writer)
      : context_(context), encoding_(encoding), writer_(writer) {}

  // A unit for each entry of the base, with its translation and old text.
  bool Base(const ExportInput& base, const ExportInput* translation, const ExportInput* old_base) {
    const std::string_view base_name = base.source->name();
    const ResourceFile& file = *base.file;
    for (const ResourceEntry& entry : file.entries) {
      TranslationUnit unit;
      const std::string_view section = file.SectionOf(entry);
      const std::string_view text = file.TextOf(entry);
      const std::uint64_t line = file.LineNumberOf(entry);
      unit.context = ContextOf(encoding_.ToUtf8(section), entry.id);
      unit.source = encoding_.ToUtf8(text);
      unit.c_format = !ValuesOf(unit.source).values.empty();
      unit.reference = std::string(base_name) + ":" + std::to_string(line);
      unit.line = line;
      if (!Carried(unit.context, base_name, line, 0, "the section name of " + unit.context) ||
          !Carried(unit.source, base_name, line, file.TextColumnOf(entry), "the text of " + unit.context)) {
        return false;
      }
      for (std::size_t i = 0; i < file.NoteCount(entry); ++i) {
        unit.notes.push_back(encoding_.ToUtf8(file.NoteOf(entry, i)));
        if (!Carried(unit.notes.back(), base_name, line, 0, "a note above " + unit.context)) return false;
      }
      if (translation != nullptr) {
        if (const auto translated = translation->file->FindText(section, entry.id)) {
          unit.target = encoding_.ToUtf8(*translated);
          if (!CarriedFrom(*unit.target, *translation, section, entry.id, "the translation of " + unit.context)) {
            return false;
          }
        }
      }
      if (old_base != nullptr) {
        const auto old = old_base->file->FindText(section, entry.id);
        if (old && *old != text) {
          unit.previous = encoding_.ToUtf8(*old);
          if (!CarriedFrom(*unit.previous, *old_base, section, entry.id, "the old text of " + unit.context)) {
            return false;
          }
        }
      }
      writer_.Unit(unit);
    }
    return true;
  }

  // The entries only the translation has: obsolete, kept.
  bool Obsolete(const ExportInput& base, const ExportInput& translation) {
    const ResourceFile& file = *translation.file;
    const std::string_view name = translation.source->name();
    for (const ResourceEntry& entry : file.entries) {
      const std::string_view section = file.SectionOf(entry);
      if (base.file->FindText(section, entry.id)) continue;
      TranslationUnit unit;
      unit.context = ContextOf(encoding_.ToUtf8(section), entry.id);
      unit.source = encoding_.ToUtf8(file.TextOf(entry));
      unit.target = unit.source;
      unit.line = file.LineNumberOf(entry);
      unit.obsolete = true;
      if (!Carried(unit.context, name, unit.line, 0, "the section name of " + unit.context) ||
          !Carried(unit.source, name, unit.line, file.TextColumnOf(entry), "the text of " + unit.context)) {
        return false;
      }
      writer_.Unit(unit);
    }
    return true;
  }

 private:
  // Whether the format carries `utf8`; if not, reports it at `line` and
  // `column` of `file` (0: the line only) and returns false.
  bool Carried(std::string_view utf8, std::string_view file, std::uint64_t line, std::uint64_t column,
               std::string_view what) {
    const auto bad = writer_.FirstUncarried(utf8);
    if (!bad) return true;
    ReportFileError(context_, file, line, column == 0 ? 0 : column + (encoding_.is_utf8() ? *bad : 0),
                    std::string(what) + " holds the control character " + DescribeCharacter(utf8, *bad) +
                        std::string(writer_.WhyUncarried()));
    return false;
  }
  // The same for the text of (section, id) in `input`, at its place there.
  bool CarriedFrom(std::string_view utf8, const ExportInput& input, std::string_view section, std::uint32_t id,
                   std::string_view what) {
    if (!writer_.FirstUncarried(utf8)) return true;
    const ResourceEntry* entry = input.file->Find(section, id);
    return Carried(utf8, input.source->name(), input.file->LineNumberOf(*entry), input.file->TextColumnOf(*entry),
                   what);
  }

  Context& context_;
  const ResourceEncoding& encoding_;
  TranslationWriter& writer_;
};

}  // namespace

int RunExport(Context& context, const ParsedArgs& parsed) {
  const auto output = parsed.Value("output");
  bool xliff = false;
  if (parsed.Has("format")) {
    const auto format = ParseFormat(context, parsed);
    if (!format) return kExitFailure;
    xliff = *format == 1;
  } else if (output) {
    xliff = output->ends_with(".xlf") || output->ends_with(".xliff");
  }
  const auto encoding = ParseEncoding(context, parsed);
  if (!encoding) return kExitFailure;
  const auto previous_base = parsed.Value("previous");
  const std::string* translation_name = parsed.positionals.size() == 2 ? &parsed.positionals[1] : nullptr;
  const std::string* previous_name = previous_base ? &*previous_base : nullptr;
  if (RefuseOutputOverInput(context, output, {parsed.positionals.data(), translation_name, previous_name}))
    return kExitFailure;

  const auto base = LoadInput(context, parsed.positionals[0], *encoding, true);
  if (!base) return kExitFailure;
  std::optional<ExportInput> translation;
  if (parsed.positionals.size() == 2) {
    translation = LoadInput(context, parsed.positionals[1], *encoding, false);
    if (!translation) return kExitFailure;
  }
  std::optional<ExportInput> old_base;
  if (const auto previous = parsed.Value("previous")) {
    old_base = LoadInput(context, *previous, *encoding, false);
    if (!old_base) return kExitFailure;
  }

  TranslationHeader header;
  header.original = std::string(base->source->name());
  header.template_only = !translation;
  if (const auto language = parsed.Value("language")) {
    header.language = *language;
  } else if (translation) {
    header.language = LanguageOfFileName(translation->source->argument());
  }
  header.source_language = parsed.Value("source-language").value_or("en");
  header.generator = "talvane " TALVANE_VERSION_TEXT;

  // Each unit is made, checked and written in turn; a refusal leaves
  // nothing written.
  ResultOutput text(context, output, true);
  const std::unique_ptr<TranslationWriter> writer = xliff ? MakeXliffWriter(text) : MakePoWriter(text);
  writer->Start(header);
  UnitMaker units(context, *encoding, *writer);
  if (!units.Base(*base, translation ? &*translation : nullptr, old_base ? &*old_base : nullptr)) return kExitFailure;
  if (translation && !units.Obsolete(*base, *translation)) return kExitFailure;
  writer->End();
  return text.Finish(kExitOk);
}

}  // namespace talvane_cli
