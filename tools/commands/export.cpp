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
// Nothing is written until everything is known to be writable: the whole
// output is made in memory first, then written to standard output or, with
// -o, to a temporary file renamed over OUT.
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
        "lines right above the entry as #. notes, and #, c-format where the text is a format as compare reads it by "
        "default (a placeholder, Microsoft's included, or %%). Dates in the header are the template's placeholders, so "
        "the output depends only on the input. An empty translation "
        "cannot be told from none in PO: msgstr \"\" is untranslated. XML 1.0 cannot carry most control characters: "
        "a text with one is refused for XLIFF.",
    .exit_status =
        "0, or 2 when a file could not be loaded or holds what the format cannot carry (nothing is written).",
    .examples = kExamples,
    .run = RunExport,
};

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

int RunExport(Context& context, const ParsedArgs& parsed) {
  const auto output = parsed.Value("output");
  bool xliff = false;
  if (parsed.Has("format")) {
    const auto format = ParseFormat(context, parsed);
    if (!format) return kExitFailure;
    xliff = *format == 1;
  } else if (output) {
    xliff = EndsWith(*output, ".xlf") || EndsWith(*output, ".xliff");
  }
  const auto encoding = ParseEncoding(context, parsed);
  if (!encoding) return kExitFailure;
  const auto previous_base = parsed.Value("previous");
  const std::string* translation_name = parsed.positionals.size() == 2 ? &parsed.positionals[1] : nullptr;
  const std::string* previous_name = previous_base ? &*previous_base : nullptr;
  if (RefuseOutputOverInput(context, output, {parsed.positionals.data(), translation_name, previous_name}))
    return kExitFailure;

  FileSource base_source(parsed.positionals[0], context.files, context.in);
  const auto base = std::make_unique<ResourceFile>();
  if (!LoadInEncoding(context, base_source, *encoding, base.get())) return kExitFailure;

  std::unique_ptr<FileSource> translation_source;
  std::unique_ptr<ResourceFile> translation;
  if (parsed.positionals.size() == 2) {
    translation_source = std::make_unique<FileSource>(parsed.positionals[1], context.files, context.in);
    translation = std::make_unique<ResourceFile>();
    if (!LoadInEncoding(context, *translation_source, *encoding, translation.get())) return kExitFailure;
  }
  std::unique_ptr<FileSource> old_source;
  std::unique_ptr<ResourceFile> old_base;
  if (const auto previous = parsed.Value("previous")) {
    old_source = std::make_unique<FileSource>(*previous, context.files, context.in);
    old_base = std::make_unique<ResourceFile>();
    if (!LoadInEncoding(context, *old_source, *encoding, old_base.get())) return kExitFailure;
  }

  TranslationHeader header;
  header.original = std::string(base_source.name());
  header.template_only = translation == nullptr;
  if (const auto language = parsed.Value("language")) {
    header.language = *language;
  } else if (translation_source) {
    header.language = LanguageOfFileName(translation_source->argument());
  }
  header.source_language = parsed.Value("source-language").value_or("en");
  header.generator = "talvane " TALVANE_VERSION_TEXT;

  // Each unit is made, checked and written in turn, into memory: nothing
  // goes out before the last one is known to be writable.
  StringOutput text;
  if (xliff) {
    WriteXliffStart(text, header);
  } else {
    WritePoHeader(text, header);
  }
  // XML 1.0 has no way at all to write most control characters.
  const auto writable = [&](std::string_view utf8, std::string_view file, std::uint64_t line, std::uint64_t column,
                            std::string_view what) {
    const auto bad = xliff ? FirstXmlForbidden(utf8) : std::nullopt;
    if (!bad) return true;
    ReportFileError(context, file, line, column == 0 ? 0 : column + (encoding->is_utf8() ? *bad : 0),
                    std::string(what) + " holds the control character " + DescribeCharacter(utf8, *bad) +
                        ", which XML 1.0 cannot carry in any form; export to PO instead (--format po)");
    return false;
  };
  const auto write = [&](const TranslationUnit& unit) {
    if (xliff) {
      WriteXliffUnit(text, unit);
    } else {
      WritePoUnit(text, unit);
    }
  };

  const std::string_view base_name = base_source.name();
  for (const ResourceEntry& entry : base->entries) {
    TranslationUnit unit;
    const std::uint64_t line = base->LineNumberOf(entry);
    unit.context = ContextOf(encoding->ToUtf8(entry.section), entry.id);
    unit.source = encoding->ToUtf8(entry.text);
    unit.c_format = FormatOf(unit.source, PrintfDialect::kMsvc).format;  // as compare reads it
    unit.reference = std::string(base_name) + ":" + std::to_string(line);
    unit.line = line;
    if (!writable(unit.context, base_name, line, 0, "the section name of " + unit.context) ||
        !writable(unit.source, base_name, line, base->TextColumnOf(entry), "the text of " + unit.context)) {
      return kExitFailure;
    }
    for (const std::string_view note : entry.notes) {
      unit.notes.push_back(encoding->ToUtf8(note));
      if (!writable(unit.notes.back(), base_name, line, 0, "a note above " + unit.context)) return kExitFailure;
    }
    if (translation) {
      if (const ResourceEntry* translated = translation->Find(entry.section, entry.id)) {
        unit.target = encoding->ToUtf8(translated->text);
        if (!writable(*unit.target, translation_source->name(), translation->LineNumberOf(*translated),
                      translation->TextColumnOf(*translated), "the translation of " + unit.context)) {
          return kExitFailure;
        }
      }
    }
    if (old_base) {
      const ResourceEntry* old = old_base->Find(entry.section, entry.id);
      if (old != nullptr && old->text != entry.text) {
        unit.previous = encoding->ToUtf8(old->text);
        if (!writable(*unit.previous, old_source->name(), old_base->LineNumberOf(*old), old_base->TextColumnOf(*old),
                      "the old text of " + unit.context)) {
          return kExitFailure;
        }
      }
    }
    write(unit);
  }
  // Only the translation's: obsolete, kept.
  if (translation) {
    for (const ResourceEntry& entry : translation->entries) {
      if (base->Find(entry.section, entry.id) != nullptr) continue;
      TranslationUnit unit;
      unit.context = ContextOf(encoding->ToUtf8(entry.section), entry.id);
      unit.source = encoding->ToUtf8(entry.text);
      unit.target = unit.source;
      unit.line = translation->LineNumberOf(entry);
      unit.obsolete = true;
      const std::string_view name = translation_source->name();
      if (!writable(unit.context, name, unit.line, 0, "the section name of " + unit.context) ||
          !writable(unit.source, name, unit.line, translation->TextColumnOf(entry), "the text of " + unit.context)) {
        return kExitFailure;
      }
      write(unit);
    }
  }
  if (xliff) WriteXliffEnd(text);
  return WriteResult(context, output, text.text(), kExitOk);
}

}  // namespace talvane_cli
