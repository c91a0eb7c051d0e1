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
#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "commands/commands.h"
#include "commands/translation_common.h"
#include "resource/line_shape.h"
#include "translation/po_file.h"
#include "translation/xliff_file.h"

namespace talvane_cli {
namespace {

constexpr std::array<KnownOption, 4> kOptions{
    {{"output", true}, {"fuzzy", false}, {"untranslated", true}, {"encoding", true}}};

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

int RunImport(Context& context, const std::vector<std::string>& raw_args) {
  static constexpr std::array<std::string_view, 2> kPositionals{"BASE", "FILE"};
  const auto parsed = ParseCommand(context, {kImportSynopsis, kOptions, kPositionals}, WithLongOutputOption(raw_args));
  if (!parsed) return kExitFailure;
  const auto output = parsed->Value("output");
  const bool take_fuzzy = parsed->Has("fuzzy");
  bool omit = false;
  if (const auto untranslated = parsed->Value("untranslated")) {
    if (*untranslated != "base" && *untranslated != "omit") {
      return ReportUsageError(context, "--untranslated takes 'base' or 'omit', not '" + *untranslated + "'",
                              kImportSynopsis);
    }
    omit = *untranslated == "omit";
  }
  const auto encoding = ParseEncoding(context, *parsed, kImportSynopsis);
  if (!encoding) return kExitFailure;
  if (RefuseOutputOverInput(context, output, {&parsed->positionals[0], &parsed->positionals[1]})) return kExitFailure;

  FileSource base_source(parsed->positionals[0], context.files, context.in);
  const auto base = std::make_unique<ResourceFile>();
  if (!LoadInEncoding(context, base_source, *encoding, base.get())) return kExitFailure;

  FileSource unit_source(parsed->positionals[1], context.files, context.in);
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
  std::unordered_map<std::size_t, std::string> texts;         // by index in base->entries
  std::unordered_map<std::size_t, std::uint64_t> unit_lines;  // the same: the line of its unit
  std::unordered_set<KeyCode> omitted;
  // A section name that the encoding spells otherwise than the base does
  // (CP932 has two spellings of some characters) is found by the name the
  // export gave it, its UTF-8 form.
  std::unordered_map<std::string, std::string_view> respelt;  // that form: the base's bytes
  if (!encoding->is_utf8()) {
    const std::string* last = nullptr;
    for (const ResourceEntry& entry : base->entries) {
      if (last != nullptr && *last == entry.section) continue;
      last = &entry.section;
      std::string utf8 = encoding->ToUtf8(entry.section);
      std::string again;
      if (encoding->Encode(utf8, &again) || again != entry.section) respelt.emplace(std::move(utf8), entry.section);
    }
  }
  for (const ImportUnit& unit : units) {
    const auto name = unit.context ? ParseContext(*unit.context) : std::nullopt;
    const ResourceEntry* entry = nullptr;
    if (name) {
      if (const auto it = respelt.find(name->section); it != respelt.end()) entry = base->Find(it->second, name->id);
      std::string section;
      if (entry == nullptr && !encoding->Encode(name->section, &section)) entry = base->Find(section, name->id);
    }
    if (entry == nullptr) {
      context.err << file_name << ':' << unit.line << ": warning: ";
      if (unit.context) {
        context.err << "unit '" << *unit.context << "' matches no entry of '" << base_source.name()
                    << "'; it is not imported\n";
      } else {
        context.err << "a unit without a context (msgctxt or resname such as [Menu]1) matches no entry of '"
                    << base_source.name() << "'; it is not imported\n";
      }
      status = kExitFinding;
      continue;
    }
    const std::size_t index = static_cast<std::size_t>(entry - base->entries.data());
    if (const auto [it, added] = unit_lines.emplace(index, unit.line); !added) {
      return ReportFileError(
          context, file_name, unit.line, 0,
          "a second unit for " + *unit.context + " (the first is on line " + std::to_string(it->second) + ")");
    }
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
    // A text left as the base has it keeps the base's bytes, which the
    // encoding may spell otherwise when it writes it anew (CP932's duplicates).
    if (!encoding->is_utf8() && encoding->ToUtf8(entry->text) == unit.text) {
      bytes = entry->text;
    } else if (const auto bad = encoding->Encode(unit.text, &bytes)) {
      return ReportFileError(context, file_name, unit.text_line, 0,
                             "the translation of " + *unit.context + " holds " + DescribeCharacter(unit.text, *bad) +
                                 ", which " + encoding->name() + " cannot represent");
    }
    // The line must stay an entry: "[x=" with a text ending in "]" would
    // become a header.
    const ResourceLine& line = base->LineOf(*entry);
    const std::string changed = base->bytes.substr(line.begin, line.text_begin - line.begin) + bytes;
    if (talvane::HeaderNameOf(changed)) {
      return ReportFileError(context, file_name, unit.text_line, 0,
                             "the translation of " + *unit.context + " would turn line " + std::to_string(line.number) +
                                 " of '" + std::string(base_source.name()) + "' into a section header");
    }
    texts.emplace(index, std::move(bytes));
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
    if (entry_line && omitted.count(line.key) != 0) {
      result.append(bytes.substr(copied, line.begin - copied));
      copied = line.end + LineEndLength(bytes, line.end);
    } else if (line.role == LineRole::kLiveEntry) {
      const auto text = texts.find(entry_index);
      if (text != texts.end()) {
        result.append(bytes.substr(copied, line.text_begin - copied));
        result.append(text->second);
        copied = line.end;
      }
    }
    if (line.role == LineRole::kLiveEntry) ++entry_index;
  }
  result.append(bytes.substr(copied));
  return WriteResult(context, output, result, status);
}

}  // namespace talvane_cli
