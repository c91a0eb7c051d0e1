// talvane import BASE FILE.po|FILE.xlf [-o OUT] [--fuzzy] [--untranslated base|omit] [--encoding ENC]
//                [--base-encoding ENC]
//
// Writes BASE again with each live entry's text (the bytes after its first
// "=") replaced by its unit's translation. Every other byte stays: headers,
// notes, blank lines, dead lines, line ends, the id text as written (in
// the output's encoding, when --base-encoding names BASE's another). An
// untranslated unit (empty, or fuzzy without --fuzzy) keeps BASE's text,
// or with --untranslated omit loses its line, and so do the dead lines
// filed under its key (with the first line gone, the next would count).
//
// Every refusal comes before anything is written: a translation that a
// resource line cannot hold (a line break, a CR, a NUL, a character the
// encoding lacks, a text that would turn its line into a header), a
// malformed file, two units for one entry; all of them are told, then
// nothing is written. So is a file without a unit. Units that match no
// entry of BASE are reported and left out; a unit translated from another
// text than BASE's now (its msgid or <source>) is stale, taken as fuzzy;
// a translation whose placeholders differ from the base's is imported with
// a warning. Each makes the exit status 1. A summary of what became of the
// units ends a successful run, on standard error.
#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "commands/commands.h"
#include "commands/translation_common.h"
#include "report/escape.h"
#include "report/message.h"
#include "resource/key_code.h"
#include "resource/line_shape.h"
#include "text/bom.h"
#include "translation/placeholders.h"
#include "translation/po_file.h"
#include "translation/xliff_file.h"

namespace talvane_cli {
namespace {

constexpr std::array<Positional, 2> kPositionals{{{.name = "BASE"}, {.name = "FILE", .shown = "FILE.po|FILE.xlf"}}};
constexpr std::array<Option, 6> kOptions{{
    {.name = "output",
     .alias = 'o',
     .value = "OUT",
     .help = "write to OUT (through a temporary file renamed over it) instead of standard output ('-': standard "
             "output)."},
    {.name = "fuzzy",
     .help = "take fuzzy translations (XLIFF: a target whose state is not final, or approved=\"no\") and stale ones "
             "(translated from another text than BASE's now) too; without it they count as untranslated."},
    {.name = "untranslated",
     .value = "base|omit",
     .help = "an untranslated unit (empty, or fuzzy without --fuzzy; XLIFF: no target, new or needs-translation) "
             "keeps BASE's text (base, the default), or its line is left out with the dead lines of its key (omit), "
             "so the program's default shows."},
    {.name = "language",
     .value = "LL",
     .help = "the language the result is for; a PO whose Language or an XLIFF whose target-language names another "
             "is warned of. Without it, from OUT's name (fr.txt, app.de.txt), if it names one."},
    {.name = "encoding",
     .value = "ENC",
     .help = "the encoding of the file written, and of BASE unless --base-encoding names another (UTF-8 without "
             "it); a translation with a character ENC cannot represent is refused."},
    {.name = "base-encoding",
     .value = "ENC",
     .help = "the encoding of BASE, when it is not that of the file written: BASE's lines (headers, notes, "
             "untranslated texts) are written in --encoding's, and a line that it cannot represent is refused at "
             "BASE:LINE."},
}};
constexpr std::array<Example, 2> kExamples{{
    {"talvane import en.txt de.po -o de.txt",
     "Writes de.txt laid out line for line like en.txt, each entry's text replaced by its translation from de.po; "
     "an existing de.txt is replaced only once the whole file is written."},
    {"talvane import en.txt ja.po --base-encoding CP1252 --encoding CP932 -o ja.txt",
     "Writes ja.txt in CP932 from an English base in CP1252: the translations and the base's own lines alike."},
}};

}  // namespace

int RunImport(Context& context, const ParsedArgs& parsed);

const Command kImportCommand{
    .name = "import",
    .positionals = kPositionals,
    .options = kOptions,
    .description =
        "Write BASE again, every line as it is (headers, notes, blank lines, dead lines, line ends, ids as written), "
        "except that each live entry's text (the bytes after its first '=') becomes its unit's translation. Units "
        "are matched by their msgctxt (PO) or resname (XLIFF), such as [Menu]1; obsolete units are ignored; units "
        "that match no entry of BASE are reported on standard error with their line, and not written. PO is read as "
        "gettext reads it: continued strings, every escape, #~ obsolete units (ignored), CR LF, a byte-order mark, "
        "any charset the system converts; plural forms are refused. XLIFF 1.2 (and 1.1) is read with a real XML "
        "parser: namespaces, segments (seg-source, mrk), inline g, mrk, ph, bpt, ept and it (their text is taken); "
        "alt-trans is ignored; x, bx and ex carry no text and are refused; of several <file> elements, only the "
        "one whose original names BASE; a unit without a resname (po2xliff's) by the line of BASE its "
        "po-reference names. A translation with a line break, a CR or a NUL is refused at FILE:LINE; every refusal "
        "of the file is told before the import gives up, and a file without a unit is refused too. A unit whose "
        "msgid (XLIFF: source) is not BASE's text any more is stale: named in a warning and taken as fuzzy. A "
        "translation whose printf placeholders differ from the base text's (by compare's rules) is imported, with a "
        "warning at its line. On success a summary goes to standard error: units imported, fuzzy left out, "
        "untranslated, stale, unmatched.",
    .exit_status =
        "0, 1 when a unit matched no entry of BASE, was stale or had placeholders that differ (the file is still "
        "written), 2 on a refusal: a file that could not be loaded, a malformed PO or XLIFF file or one without a "
        "unit, a translation a resource file cannot hold (nothing is written, and an existing OUT is left as it "
        "was).",
    .examples = kExamples,
    .run = RunImport,
};

namespace {

// A unit of either format, as the import needs it.
struct ImportUnit {
  std::optional<std::string> context;
  std::string text;
  std::string source;           // the base text it was translated from (msgid, <source>)
  bool has_text = false;        // a translation, fuzzy or not (PO: msgstr not empty; XLIFF: a target not "new")
  bool review = false;          // fuzzy (XLIFF: needs-review-*)
  std::uint64_t base_line = 0;  // XLIFF from po2xliff: the line of BASE it names
  std::uint64_t line = 0;       // of the unit
  std::uint64_t text_line = 0;  // of its translation
};

bool LooksLikeXml(std::string_view bytes) {
  bytes = SkipUtf8ByteOrderMark(bytes);
  while (!bytes.empty() &&
         (bytes.front() == ' ' || bytes.front() == '\t' || bytes.front() == '\r' || bytes.front() == '\n')) {
    bytes.remove_prefix(1);
  }
  return !bytes.empty() && bytes.front() == '<';
}

std::string_view Describe(char c) {
  switch (c) {
    case '\n': return "a line break (LF)";
    case '\r': return "a carriage return (CR)";
    default: return "a NUL character";
  }
}

// The units of a PO or XLIFF file, as the import needs them; or a
// refusal reported.
//
// *any is whether the file has a unit at all, obsolete ones counted.
// *language is the language it says it is for (PO: the header's Language;
// XLIFF: target-language), or "". Of an XLIFF's several <file> elements,
// the one whose original names base_name is read.
std::optional<std::vector<ImportUnit>> ReadUnits(Context& context, FileSource& source, std::string_view base_name,
                                                 bool* any, std::string* language) {
  talvane::ByteBuffer bytes;
  if (const auto status = source.Read(&bytes); status != talvane::LoadStatus::kOk) {
    ReportLoadFailure(context, source.argument(), status);
    return std::nullopt;
  }
  const std::string_view document(bytes.size() == 0 ? "" : bytes.data(), bytes.size());
  const std::string& argument = source.argument();
  const bool xliff = argument.ends_with(".xlf") || argument.ends_with(".xliff") ||
                     (!argument.ends_with(".po") && !argument.ends_with(".pot") && LooksLikeXml(document));

  std::vector<ImportUnit> units;
  std::optional<TranslationFileError> error;
  if (xliff) {
    error = ReadXliff(document, base_name, [&](XliffUnit&& unit) {
      if (!*any) *language = unit.target_language;
      *any = true;
      if (unit.obsolete) return;
      ImportUnit imported;
      if (!unit.context.empty()) imported.context = std::move(unit.context);
      imported.line = unit.line;
      imported.text_line = unit.target_line != 0 ? unit.target_line : unit.line;
      const XliffTargetState state = TargetStateOf(unit);
      // An empty target in a final state is an empty translation.
      imported.has_text = unit.target && state != XliffTargetState::kUntranslated;
      imported.review = state == XliffTargetState::kNeedsReview;
      if (unit.target) imported.text = std::move(*unit.target);
      if (unit.base_line != 0 && !(imported.context && ParseContext(*imported.context))) {
        imported.base_line = unit.base_line;
      }
      imported.source = std::move(unit.source);
      units.push_back(std::move(imported));
    });
  } else {
    std::string header;
    error = ReadPo(
        document,
        [&](PoEntry&& entry) {
          *any = true;
          if (entry.obsolete) return;
          ImportUnit imported;
          imported.context = std::move(entry.context);
          imported.line = entry.line;
          imported.text_line = entry.msgstr_line;
          imported.has_text = !entry.msgstr.empty();
          imported.review = entry.fuzzy;
          imported.text = std::move(entry.msgstr);
          imported.source = std::move(entry.msgid);
          units.push_back(std::move(imported));
        },
        &header);
    *language = PoHeaderField(header, "Language");
  }
  if (error) {
    ReportFileError(context, source.name(), error->line, error->column, error->message);
    return std::nullopt;
  }
  return units;
}

// A unit that po2xliff made from the PO export has lost its msgctxt, and
// keeps only the "#: base.txt:12" where the export found its entry: it is
// that entry's unit when its source is still the entry's text there.
void ContextsFromLines(const ResourceFile& base, const ResourceEncoding& encoding, std::vector<ImportUnit>& units) {
  for (ImportUnit& unit : units) {
    if (unit.base_line == 0) continue;
    const auto entry = std::lower_bound(
        base.entries.begin(), base.entries.end(), unit.base_line,
        [&](const ResourceEntry& known, std::uint64_t line) { return base.LineNumberOf(known) < line; });
    if (entry == base.entries.end() || base.LineNumberOf(*entry) != unit.base_line ||
        encoding.ToUtf8(base.TextOf(*entry)) != unit.source) {
      continue;
    }
    unit.context = ContextOf(encoding.ToUtf8(base.SectionOf(*entry)), entry->id);
  }
}

// The base's translated texts, each in the file's encoding, and the keys
// whose lines are left out.
struct Translations {
  std::vector<std::optional<std::string>> texts;  // by index in the base's entries
  KeySet omitted;
  int status = kExitOk;
  // What became of the units, for the summary.
  std::size_t imported = 0;
  std::size_t fuzzy_left_out = 0;  // fuzzy, or stale, without --fuzzy
  std::size_t untranslated = 0;
  std::size_t stale = 0;  // translated from a text the base no longer has
  std::size_t unmatched = 0;
};

// A unit's translation as its entry's line in `base` will hold it: in the
// file's encoding, on one line, which stays an entry. Else a refusal
// reported, and nothing.
std::optional<std::string> TextForLine(Context& context, std::string_view file_name, std::string_view base_name,
                                       const ResourceFile& base, const ResourceEntry& entry,
                                       const ResourceEncoding& encoding, const ImportUnit& unit) {
  const auto refuse = [&](const std::string& message) {
    ReportFileError(context, file_name, unit.text_line, 0, "the translation of " + *unit.context + message);
    return std::nullopt;
  };
  const std::size_t cut = unit.text.find_first_of(std::string_view("\n\r\0", 3));
  if (cut != std::string::npos) {
    return refuse(" holds " + std::string(Describe(unit.text[cut])) +
                  ", which a resource text cannot hold: a text is one line");
  }
  std::string bytes;
  // A text left as the base has it keeps the base's bytes, which the
  // encoding may spell otherwise when it writes it anew (CP932's duplicates).
  const std::string_view base_text = base.TextOf(entry);
  if (!encoding.is_utf8() && encoding.ToUtf8(base_text) == unit.text) {
    bytes = base_text;
  } else if (const auto bad = encoding.Encode(unit.text, &bytes)) {
    return refuse(" holds " + DescribeCharacter(unit.text, *bad) + ", which " + encoding.name() + " cannot represent");
  }
  // The line must stay an entry: "[x=" with a text ending in "]" would
  // become a header.
  const EntryLine& line = base.LineOf(entry);
  const std::string changed = base.bytes.substr(line.begin, line.text_begin - line.begin) + bytes;
  if (HeaderNameOf(changed)) {
    return refuse(" would turn line " + std::to_string(base.LineNumberOf(entry)) + " of '" + std::string(base_name) +
                  "' into a section header");
  }
  return bytes;
}

// A text of a base in another encoding that the output's cannot hold: a
// translation must replace it, or --untranslated omit leave it out.
struct UnheldText {
  std::size_t index = 0;  // in the base's entries
  std::string text;       // in UTF-8 (the converted base holds none)
  std::string message;
};

// Each unit to its entry of `base`. Units that match none are reported and
// make the status kExitFinding; a unit that cannot be imported is refused.
//
// A unit translated from another text than the base's now (its msgid or
// <source>) is stale: named in a warning, and taken as fuzzy. A
// translation whose placeholders differ from the base text's, by
// compare's rules, is a warning at its line. Both make the status
// kExitFinding. Every refusal is reported, in the order of the file, before
// the import gives up; then a text of `unheld` that would stay.
std::optional<Translations> MatchUnits(Context& context, std::string_view file_name, FileSource& base_source,
                                       const ResourceFile& base, const ResourceEncoding& encoding,
                                       const std::vector<ImportUnit>& units, bool omit, bool take_fuzzy,
                                       const std::vector<UnheldText>& unheld) {
  Translations result;
  bool refused = false;
  const auto warn = [&](std::uint64_t line, std::string_view message) {
    WriteFileMessage(context.err, file_name, line, 0, Severity::kWarning, message);
    result.status = kExitFinding;
  };
  result.texts.resize(base.entries.size());
  // By index in the base's entries: the line of its unit.
  constexpr std::uint64_t kNoUnit = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> unit_lines(base.entries.size(), kNoUnit);
  // A section name that the encoding spells otherwise than the base does
  // (CP932 has two spellings of some characters) is found by the name the
  // export gave it, its UTF-8 form: (that form, the base's bytes), sorted,
  // so that no hash of names a file chose is kept.
  std::vector<std::pair<std::string, std::string_view>> respelt;
  if (!encoding.is_utf8()) {
    std::optional<std::uint32_t> last;
    for (const ResourceEntry& entry : base.entries) {
      if (last == entry.header) continue;
      last = entry.header;
      const std::string_view section = base.SectionOf(entry);
      std::string utf8 = encoding.ToUtf8(section);
      std::string again;
      if (encoding.Encode(utf8, &again) || again != section) respelt.emplace_back(std::move(utf8), section);
    }
    std::sort(respelt.begin(), respelt.end());
  }
  for (const ImportUnit& unit : units) {
    const auto name = unit.context ? ParseContext(*unit.context) : std::nullopt;
    const ResourceEntry* entry = nullptr;
    if (name) {
      const auto it =
          std::lower_bound(respelt.begin(), respelt.end(), name->section,
                           [](const auto& known, const std::string& wanted) { return known.first < wanted; });
      if (it != respelt.end() && it->first == name->section) entry = base.Find(it->second, name->id);
      std::string section;
      if (entry == nullptr && !encoding.Encode(name->section, &section)) entry = base.Find(section, name->id);
    }
    if (entry == nullptr) {
      const std::string what = unit.context ? "unit '" + *unit.context + "'"
                                            : "a unit without a context (msgctxt or resname such as [Menu]1)";
      StringOutput message;
      message << what << " matches no entry of '";
      WriteFileName(message, base_source.name());
      message << "'; it is not imported";
      warn(unit.line, message.text());
      ++result.unmatched;
      continue;
    }
    const auto index = static_cast<std::size_t>(entry - base.entries.data());
    if (unit_lines[index] != kNoUnit) {
      ReportFileError(
          context, file_name, unit.line, 0,
          "a second unit for " + *unit.context + " (the first is on line " + std::to_string(unit_lines[index]) + ")");
      refused = true;
      continue;
    }
    unit_lines[index] = unit.line;
    std::string base_text = encoding.ToUtf8(base.TextOf(*entry));
    const auto held = std::lower_bound(unheld.begin(), unheld.end(), index,
                                       [](const UnheldText& text, std::size_t wanted) { return text.index < wanted; });
    if (held != unheld.end() && held->index == index) base_text = held->text;
    const bool stale = unit.has_text && unit.source != base_text;
    if (stale) {
      StringOutput message;
      message << "unit '" << *unit.context << "' was translated from ";
      WriteQuoted(message, unit.source);
      WriteQuoted(message << ", but the base now says ", base_text);
      message << ": stale, taken as fuzzy" << (take_fuzzy ? " (imported, as --fuzzy asks)" : " (not imported)");
      warn(unit.line, message.text());
      ++result.stale;
    }
    if (!unit.has_text || ((unit.review || stale) && !take_fuzzy)) {
      ++(unit.has_text ? result.fuzzy_left_out : result.untranslated);
      if (omit) result.omitted.insert(base.KeyOf(*entry));
      continue;
    }
    for (const PlaceholderProblem& problem : ComparePlaceholders(base_text, unit.text)) {
      StringOutput message;
      WritePlaceholderProblem(message << "the translation of " << *unit.context << ": ", problem);
      warn(unit.text_line, message.text());
    }
    auto bytes = TextForLine(context, file_name, base_source.name(), base, *entry, encoding, unit);
    if (!bytes) {
      refused = true;
      continue;
    }
    result.texts[index] = std::move(*bytes);
    ++result.imported;
  }
  for (const UnheldText& text : unheld) {
    const ResourceEntry& entry = base.entries[text.index];
    if (result.texts[text.index] || result.omitted.contains(base.KeyOf(entry))) continue;
    ReportFileError(context, base_source.name(), base.LineNumberOf(entry), 0, text.message);
    refused = true;
  }
  if (refused) return std::nullopt;
  return result;
}

// The texts of `loaded` (in `from`) that ConvertResourceFile found `to`
// cannot hold, each with the words of its refusal.
std::vector<UnheldText> DescribeUnheld(const ResourceFile& loaded, const ResourceEncoding& from,
                                       const ResourceEncoding& to, const std::vector<std::size_t>& indices) {
  std::vector<UnheldText> unheld;
  for (const std::size_t index : indices) {
    const ResourceEntry& entry = loaded.entries[index];
    const std::string utf8 = from.ToUtf8(loaded.TextOf(entry));
    std::string ignored;
    const std::size_t bad = to.Encode(utf8, &ignored).value_or(0);
    unheld.push_back({index, utf8,
                      "the text of " + ContextOf(from.ToUtf8(loaded.SectionOf(entry)), entry.id) + " holds " +
                          DescribeCharacter(utf8, bad) + ", which " + to.name() +
                          " cannot represent, and no translation replaces it (or --untranslated omit "
                          "leaves it out)"});
  }
  return unheld;
}

// Whether two language names ("fr", "fr_CA", "pt-BR") cannot be one: their
// languages differ, or both name a region and those differ.
bool LanguagesDiffer(std::string_view a, std::string_view b) {
  const auto normal = [](std::string_view name) {
    std::string text(name);
    for (char& c : text) c = c == '-' ? '_' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  };
  const std::string x = normal(a);
  const std::string y = normal(b);
  const std::string_view x_language = std::string_view(x).substr(0, x.find('_'));
  const std::string_view y_language = std::string_view(y).substr(0, y.find('_'));
  if (x_language != y_language) return true;
  return x.find('_') != std::string::npos && y.find('_') != std::string::npos && x != y;
}

// Warns when the file says it is for another language than --language, or
// than OUT's name, names; returns whether it did.
bool WarnOfLanguage(Context& context, std::string_view file_name, const std::string& language, const ParsedArgs& parsed,
                    const std::optional<std::string>& output) {
  if (language.empty()) return false;
  std::string wanted;
  std::string from;
  if (const auto given = parsed.Value("language")) {
    wanted = *given;
    from = "--language";
  } else if (output) {
    wanted = LanguageOfFileName(*output);
    StringOutput name;
    WriteFileName(name << "the output '", *output);
    from = name.text() + "'";
  }
  if (wanted.empty() || !LanguagesDiffer(language, wanted)) return false;
  WriteFileMessage(context.err, file_name, 1, 0, Severity::kWarning,
                   "the file is for language '" + language + "', but " + from + " names '" + wanted + "'");
  return true;
}

// "talvane: fr.po: 3 units: 1 imported, ..." on standard error.
void WriteSummary(Context& context, std::string_view file_name, const Translations& t) {
  WriteToolMessage(context.err, [&](Output& out) {
    WriteFileName(out, file_name);
    out << ": " << std::to_string(t.imported) << " imported, " << std::to_string(t.fuzzy_left_out)
        << " fuzzy left out, " << std::to_string(t.untranslated) << " untranslated, " << std::to_string(t.stale)
        << " stale, " << std::to_string(t.unmatched) << " unmatched";
  });
}

// BASE again, line by line: the live entries' texts replaced, omitted
// lines left out with their line ends.
void WriteImported(Output& out, const ResourceFile& base, const Translations& translations) {
  const std::string_view bytes(base.bytes);
  std::size_t copied = 0;  // bytes of BASE dealt with
  std::size_t entry_index = 0;
  for (const EntryLine& line : base.lines) {
    if (!translations.omitted.empty() && translations.omitted.contains(line.key)) {
      out << bytes.substr(copied, line.begin - copied);
      copied = line.end + LineEndLength(bytes, line.end);
    } else if (line.live) {
      if (const std::optional<std::string>& text = translations.texts[entry_index]) {
        out << bytes.substr(copied, line.text_begin - copied) << *text;
        copied = line.end;
      }
    }
    if (line.live) ++entry_index;
  }
  out << bytes.substr(copied);
}

}  // namespace

int RunImport(Context& context, const ParsedArgs& parsed) {
  const auto output = parsed.Value("output");
  const bool take_fuzzy = parsed.Has("fuzzy");
  bool omit = false;
  if (const auto untranslated = parsed.Value("untranslated")) {
    if (*untranslated != "base" && *untranslated != "omit") {
      return ReportUsageError(context, "--untranslated takes 'base' or 'omit', not '" + *untranslated + "'");
    }
    omit = *untranslated == "omit";
  }
  const auto encodings = ParseFileEncodings(context, parsed);
  if (!encodings) return kExitFailure;
  const ResourceEncoding& encoding = encodings->translation;  // of the file written
  if (RefuseOutputOverInput(context, output, {parsed.positionals.data(), &parsed.positionals[1]})) return kExitFailure;

  FileSource base_source(parsed.positionals[0], context.files, context.in);
  auto base = std::make_unique<ResourceFile>();
  ResourcePlan plan;
  plan.lines = true;
  if (!LoadInEncoding(context, base_source, encodings->base, base.get(), plan)) return kExitFailure;
  // A base in another encoding is written in the output's: every line of
  // it, as if it had been saved so.
  std::vector<UnheldText> unheld;
  if (!encodings->base.SameAs(encoding)) {
    std::vector<std::size_t> indices;
    auto converted = ConvertResourceFile(context, base_source, *base, encodings->base, encoding, plan, &indices);
    if (!converted) return kExitFailure;
    unheld = DescribeUnheld(*base, encodings->base, encoding, indices);
    base = std::move(converted);
  }

  FileSource unit_source(parsed.positionals[1], context.files, context.in);
  bool any_unit = false;
  std::string language;
  auto units = ReadUnits(context, unit_source, base_source.name(), &any_unit, &language);
  if (!units) return kExitFailure;
  // An empty file, or one with its header alone, is what a failed
  // conversion leaves: nothing to import is no success. (A base without
  // entries has a template without units.)
  if (!any_unit && !base->entries.empty()) {
    return ReportFileError(context, unit_source.name(), 1, 0,
                           "no unit to import: the file is empty, or holds only a header");
  }
  ContextsFromLines(*base, encoding, *units);
  auto translations =
      MatchUnits(context, unit_source.name(), base_source, *base, encoding, *units, omit, take_fuzzy, unheld);
  if (!translations) return kExitFailure;
  if (WarnOfLanguage(context, unit_source.name(), language, parsed, output)) translations->status = kExitFinding;

  // Nothing can be refused from here on: the result goes out as it is made.
  ResultOutput result(context, output, false);
  WriteImported(result, *base, *translations);
  const int status = result.Finish(translations->status);
  if (status != kExitFailure) WriteSummary(context, unit_source.name(), *translations);
  return status;
}

}  // namespace talvane_cli
