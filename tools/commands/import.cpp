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
     .help = "take fuzzy translations (XLIFF: needs-review-*) too; without it they count as untranslated."},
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
        "any charset the system converts; plural forms are refused. XLIFF 1.2 is read with a real XML parser: "
        "namespaces, segments (seg-source, mrk), inline g, mrk, ph, bpt, ept and it (their text is taken); "
        "alt-trans is ignored; x, bx and ex carry no text and are refused. A translation with a line break, a CR or "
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
  std::uint64_t line = 0;       // of the unit
  std::uint64_t text_line = 0;  // of its translation
};

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool LooksLikeXml(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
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
  if (!LoadInEncoding(context, base_source, *encoding, base.get())) return kExitFailure;

  FileSource unit_source(parsed.positionals[1], context.files, context.in);
  const std::string_view file_name = unit_source.name();
  std::string document;
  {
    talvane::ByteBuffer bytes;
    if (const auto status = unit_source.Read(&bytes); status != talvane::LoadStatus::kOk) {
      return ReportLoadFailure(context, unit_source.argument(), status);
    }
    if (bytes.size() != 0) document.assign(bytes.data(), bytes.size());
  }
  const std::string& argument = unit_source.argument();
  const bool xliff = EndsWith(argument, ".xlf") || EndsWith(argument, ".xliff") ||
                     (!EndsWith(argument, ".po") && !EndsWith(argument, ".pot") && LooksLikeXml(document));

  std::vector<ImportUnit> units;
  if (xliff) {
    std::vector<XliffUnit> read;
    if (const auto error = ReadXliff(document, &read)) {
      return ReportFileError(context, file_name, error->line, error->column, error->message);
    }
    for (XliffUnit& unit : read) {
      if (unit.obsolete) continue;
      ImportUnit imported;
      if (!unit.context.empty()) imported.context = unit.context;
      imported.line = unit.line;
      imported.text_line = unit.target_line != 0 ? unit.target_line : unit.line;
      const bool fuzzy = unit.state.substr(0, 12) == "needs-review";
      const bool untranslated = unit.state == "new" || unit.state == "needs-translation";
      imported.translated = unit.target && !unit.target->empty() && !untranslated && (!fuzzy || take_fuzzy);
      if (unit.target) imported.text = std::move(*unit.target);
      units.push_back(std::move(imported));
    }
  } else {
    std::vector<PoEntry> read;
    if (const auto error = ReadPo(document, &read)) {
      return ReportFileError(context, file_name, error->line, error->column, error->message);
    }
    for (PoEntry& entry : read) {
      if (entry.obsolete) continue;
      ImportUnit imported;
      imported.context = std::move(entry.context);
      imported.line = entry.line;
      imported.text_line = entry.msgstr_line;
      imported.translated = !entry.msgstr.empty() && (!entry.fuzzy || take_fuzzy);
      imported.text = std::move(entry.msgstr);
      units.push_back(std::move(imported));
    }
  }

  // Each unit to its entry; the translations in the file's encoding.
  int status = kExitOk;
  // By index in base->entries: the translated text, the line of its unit.
  constexpr std::uint64_t kNoUnit = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::optional<std::string>> texts(base->entries.size());
  std::vector<std::uint64_t> unit_lines(base->entries.size(), kNoUnit);
  KeySet omitted;
  // A section name that the encoding spells otherwise than the base does
  // (CP932 has two spellings of some characters) is found by the name the
  // export gave it, its UTF-8 form: (that form, the base's bytes), sorted,
  // so that no hash of names a file chose is kept.
  std::vector<std::pair<std::string, std::string_view>> respelt;
  if (!encoding->is_utf8()) {
    const std::string* last = nullptr;
    for (const ResourceEntry& entry : base->entries) {
      if (last != nullptr && *last == entry.section) continue;
      last = &entry.section;
      std::string utf8 = encoding->ToUtf8(entry.section);
      std::string again;
      if (encoding->Encode(utf8, &again) || again != entry.section)
        respelt.emplace_back(std::move(utf8), entry.section);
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
      if (it != respelt.end() && it->first == name->section) entry = base->Find(it->second, name->id);
      std::string section;
      if (entry == nullptr && !encoding->Encode(name->section, &section)) entry = base->Find(section, name->id);
    }
    if (entry == nullptr) {
      const std::string what = unit.context ? "unit '" + *unit.context + "'"
                                            : "a unit without a context (msgctxt or resname such as [Menu]1)";
      StringOutput message;
      message << what << " matches no entry of '";
      WriteFileName(message, base_source.name());
      message << "'; it is not imported";
      WriteFileMessage(context.err, file_name, unit.line, 0, Severity::kWarning, message.text());
      status = kExitFinding;
      continue;
    }
    const auto index = static_cast<std::size_t>(entry - base->entries.data());
    if (unit_lines[index] != kNoUnit) {
      return ReportFileError(
          context, file_name, unit.line, 0,
          "a second unit for " + *unit.context + " (the first is on line " + std::to_string(unit_lines[index]) + ")");
    }
    unit_lines[index] = unit.line;
    if (!unit.translated) {
      if (omit) omitted.insert(entry->key);
      continue;
    }
    const std::size_t cut = unit.text.find_first_of(std::string_view("\n\r\0", 3));
    if (cut != std::string::npos) {
      return ReportFileError(context, file_name, unit.text_line, 0,
                             "the translation of " + *unit.context + " holds " + std::string(Describe(unit.text[cut])) +
                                 ", which a resource text cannot hold: a text is one line");
    }
    std::string bytes;
    if (const auto bad = encoding->Encode(unit.text, &bytes)) {
      return ReportFileError(context, file_name, unit.text_line, 0,
                             "the translation of " + *unit.context + " holds " + DescribeCharacter(unit.text, *bad) +
                                 ", which " + encoding->name() + " cannot represent");
    }
    // The line must stay an entry: "[x=" with a text ending in "]" would
    // become a header.
    const ResourceLine& line = base->LineOf(*entry);
    const std::string changed = base->bytes.substr(line.begin, line.text_begin - line.begin) + bytes;
    if (HeaderNameOf(changed)) {
      return ReportFileError(context, file_name, unit.text_line, 0,
                             "the translation of " + *unit.context + " would turn line " + std::to_string(line.number) +
                                 " of '" + std::string(base_source.name()) + "' into a section header");
    }
    texts[index] = std::move(bytes);
  }

  // BASE again, line by line: the live entries' texts replaced, omitted
  // lines left out with their line ends.
  std::string result;
  result.reserve(base->bytes.size());
  const std::string_view bytes(base->bytes);
  std::size_t copied = 0;  // bytes of BASE dealt with
  std::size_t entry_index = 0;
  for (const ResourceLine& line : base->lines) {
    const bool entry_line = line.role == LineRole::kLiveEntry || line.role == LineRole::kDeadEntry;
    if (entry_line && !omitted.empty() && omitted.contains(line.key)) {
      result.append(bytes.substr(copied, line.begin - copied));
      copied = line.end + LineEndLength(bytes, line.end);
    } else if (line.role == LineRole::kLiveEntry) {
      if (const std::optional<std::string>& text = texts[entry_index]) {
        result.append(bytes.substr(copied, line.text_begin - copied));
        result.append(*text);
        copied = line.end;
      }
    }
    if (line.role == LineRole::kLiveEntry) ++entry_index;
  }
  result.append(bytes.substr(copied));
  return WriteResult(context, output, result, status);
}

}  // namespace talvane_cli
