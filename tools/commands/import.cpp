// talvane import BASE FILE.po|FILE.xlf [-o OUT] [--fuzzy] [--untranslated base|omit] [--encoding ENC]
//
// Writes BASE again with each live entry's text (the bytes after its first
// "=") replaced by its unit's translation. Every other byte stays: headers,
// notes, blank lines, dead lines, line ends, the id text as written. An
// untranslated unit (empty, or fuzzy without --fuzzy) keeps BASE's text,
// or with --untranslated omit loses its line, and so do the dead lines
// filed under its key (with the first line gone, the next would count).
//
// Every refusal comes before anything is written: a translation that a
// resource line cannot hold (a line break, a CR, a NUL, a character the
// encoding lacks, a text that would turn its line into a header), a
// malformed file, two units for one entry. Units that match no entry of
// BASE are reported and left out, and make the exit status 1.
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
#include "translation/po_file.h"
#include "translation/xliff_file.h"

namespace talvane_cli {
namespace {

constexpr std::array<Positional, 2> kPositionals{{{.name = "BASE"}, {.name = "FILE", .shown = "FILE.po|FILE.xlf"}}};
constexpr std::array<Option, 4> kOptions{{
    {.name = "output",
     .alias = 'o',
     .value = "OUT",
     .help = "write to OUT (through a temporary file renamed over it) instead of standard output."},
    {.name = "fuzzy",
     .help = "take fuzzy translations (XLIFF: a target whose state is not final, or approved=\"no\") too; without it "
             "they count as untranslated."},
    {.name = "untranslated",
     .value = "base|omit",
     .help = "an untranslated unit (empty, or fuzzy without --fuzzy; XLIFF: no target, new or needs-translation) "
             "keeps BASE's text (base, the default), or its line is left out with the dead lines of its key (omit), "
             "so the program's default shows."},
    {.name = "encoding",
     .value = "ENC",
     .help = "the encoding of BASE and of the file written (UTF-8 without it); a translation with a character ENC "
             "cannot represent is refused."},
}};
constexpr std::array<Example, 1> kExamples{{
    {"talvane import en.txt de.po -o de.txt",
     "Writes de.txt laid out line for line like en.txt, each entry's text replaced by its translation from de.po; "
     "an existing de.txt is replaced only once the whole file is written."},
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
        "po-reference names. A translation with a line break, a CR or "
        "a NUL is refused at FILE:LINE.",
    .exit_status =
        "0, 1 when a unit matched no entry of BASE (the file is still written), 2 on a refusal: a file "
        "that could not be loaded, a malformed PO or XLIFF file, a translation a resource file cannot hold "
        "(nothing is written, and an existing OUT is left as it was).",
    .examples = kExamples,
    .run = RunImport,
};

namespace {

// A unit of either format, as the import needs it.
struct ImportUnit {
  std::optional<std::string> context;
  std::string text;
  bool translated = false;
  std::uint64_t base_line = 0;  // XLIFF from po2xliff: the line of BASE it names
  std::string source;           // with base_line: the text it was made from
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
std::optional<std::vector<ImportUnit>> ReadUnits(Context& context, FileSource& source, std::string_view base_name,
                                                 bool take_fuzzy) {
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
      if (unit.obsolete) return;
      ImportUnit imported;
      if (!unit.context.empty()) imported.context = std::move(unit.context);
      imported.line = unit.line;
      imported.text_line = unit.target_line != 0 ? unit.target_line : unit.line;
      const XliffTargetState state = TargetStateOf(unit);
      imported.translated =
          state == XliffTargetState::kTranslated || (state == XliffTargetState::kNeedsReview && take_fuzzy);
      if (unit.target) imported.text = std::move(*unit.target);
      if (unit.base_line != 0 && !(imported.context && ParseContext(*imported.context))) {
        imported.base_line = unit.base_line;
        imported.source = std::move(unit.source);
      }
      units.push_back(std::move(imported));
    });
  } else {
    error = ReadPo(document, [&](PoEntry&& entry) {
      if (entry.obsolete) return;
      ImportUnit imported;
      imported.context = std::move(entry.context);
      imported.line = entry.line;
      imported.text_line = entry.msgstr_line;
      imported.translated = !entry.msgstr.empty() && (!entry.fuzzy || take_fuzzy);
      imported.text = std::move(entry.msgstr);
      units.push_back(std::move(imported));
    });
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

// Each unit to its entry of `base`. Units that match none are reported and
// make the status kExitFinding; a unit that cannot be imported is refused.
std::optional<Translations> MatchUnits(Context& context, std::string_view file_name, FileSource& base_source,
                                       const ResourceFile& base, const ResourceEncoding& encoding,
                                       const std::vector<ImportUnit>& units, bool omit) {
  Translations result;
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
      WriteFileMessage(context.err, file_name, unit.line, 0, Severity::kWarning, message.text());
      result.status = kExitFinding;
      continue;
    }
    const auto index = static_cast<std::size_t>(entry - base.entries.data());
    if (unit_lines[index] != kNoUnit) {
      ReportFileError(
          context, file_name, unit.line, 0,
          "a second unit for " + *unit.context + " (the first is on line " + std::to_string(unit_lines[index]) + ")");
      return std::nullopt;
    }
    unit_lines[index] = unit.line;
    if (!unit.translated) {
      if (omit) result.omitted.insert(base.KeyOf(*entry));
      continue;
    }
    auto bytes = TextForLine(context, file_name, base_source.name(), base, *entry, encoding, unit);
    if (!bytes) return std::nullopt;
    result.texts[index] = std::move(*bytes);
  }
  return result;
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
  const auto encoding = ParseEncoding(context, parsed);
  if (!encoding) return kExitFailure;
  if (RefuseOutputOverInput(context, output, {parsed.positionals.data(), &parsed.positionals[1]})) return kExitFailure;

  FileSource base_source(parsed.positionals[0], context.files, context.in);
  const auto base = std::make_unique<ResourceFile>();
  ResourcePlan plan;
  plan.lines = true;
  if (!LoadInEncoding(context, base_source, *encoding, base.get(), plan)) return kExitFailure;

  FileSource unit_source(parsed.positionals[1], context.files, context.in);
  auto units = ReadUnits(context, unit_source, base_source.name(), take_fuzzy);
  if (!units) return kExitFailure;
  ContextsFromLines(*base, *encoding, *units);
  const auto translations = MatchUnits(context, unit_source.name(), base_source, *base, *encoding, *units, omit);
  if (!translations) return kExitFailure;

  // Nothing can be refused from here on: the result goes out as it is made.
  ResultOutput result(context, output, false);
  WriteImported(result, *base, *translations);
  return result.Finish(translations->status);
}

}  // namespace talvane_cli
