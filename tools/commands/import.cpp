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

// The units of a PO or XLIFF file, as the import needs them; or a
// refusal reported.
std::optional<std::vector<ImportUnit>> ReadUnits(Context& context, FileSource& source, bool take_fuzzy) {
  talvane::ByteBuffer bytes;
  if (const auto status = source.Read(&bytes); status != talvane::LoadStatus::kOk) {
    ReportLoadFailure(context, source.argument(), status);
    return std::nullopt;
  }
  const std::string_view document(bytes.size() == 0 ? "" : bytes.data(), bytes.size());
  const std::string& argument = source.argument();
  const bool xliff = EndsWith(argument, ".xlf") || EndsWith(argument, ".xliff") ||
                     (!EndsWith(argument, ".po") && !EndsWith(argument, ".pot") && LooksLikeXml(document));

  std::vector<ImportUnit> units;
  std::optional<TranslationFileError> error;
  if (xliff) {
    error = ReadXliff(document, [&](XliffUnit&& unit) {
      if (unit.obsolete) return;
      ImportUnit imported;
      if (!unit.context.empty()) imported.context = std::move(unit.context);
      imported.line = unit.line;
      imported.text_line = unit.target_line != 0 ? unit.target_line : unit.line;
      const XliffTargetState state = TargetStateOf(unit);
      imported.translated = unit.target && !unit.target->empty() && state != XliffTargetState::kUntranslated &&
                            (state != XliffTargetState::kNeedsReview || take_fuzzy);
      if (unit.target) imported.text = std::move(*unit.target);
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

// The base's translated texts, each in the file's encoding, and the keys
// whose lines are left out.
struct Translations {
  std::unordered_map<std::size_t, std::string> texts;  // by index in the base's entries
  std::unordered_set<KeyCode> omitted;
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
  if (const auto bad = encoding.Encode(unit.text, &bytes)) {
    return refuse(" holds " + DescribeCharacter(unit.text, *bad) + ", which " + encoding.name() + " cannot represent");
  }
  // The line must stay an entry: "[x=" with a text ending in "]" would
  // become a header.
  const EntryLine& line = base.LineOf(entry);
  const std::string changed = base.bytes.substr(line.begin, line.text_begin - line.begin) + bytes;
  if (talvane::HeaderNameOf(changed)) {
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
  std::unordered_map<std::size_t, std::uint64_t> unit_lines;  // by index in the base's entries: the line of its unit
  const auto refuse = [&](std::uint64_t line, const std::string& message) {
    ReportFileError(context, file_name, line, 0, message);
    return std::nullopt;
  };
  for (const ImportUnit& unit : units) {
    const auto name = unit.context ? ParseContext(*unit.context) : std::nullopt;
    const ResourceEntry* entry = nullptr;
    if (name) {
      std::string section;
      if (!encoding.Encode(name->section, &section)) entry = base.Find(section, name->id);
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
      result.status = kExitFinding;
      continue;
    }
    const auto index = static_cast<std::size_t>(entry - base.entries.data());
    if (const auto [it, added] = unit_lines.emplace(index, unit.line); !added) {
      return refuse(unit.line, "a second unit for " + *unit.context + " (the first is on line " +
                                   std::to_string(it->second) + ")");
    }
    if (!unit.translated) {
      if (omit) result.omitted.insert(base.KeyOf(*entry));
      continue;
    }
    auto bytes = TextForLine(context, file_name, base_source.name(), base, *entry, encoding, unit);
    if (!bytes) return std::nullopt;
    result.texts.emplace(index, std::move(*bytes));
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
    if (translations.omitted.contains(line.key)) {
      out << bytes.substr(copied, line.begin - copied);
      copied = line.end + LineEndLength(bytes, line.end);
    } else if (line.live) {
      const auto text = translations.texts.find(entry_index);
      if (text != translations.texts.end()) {
        out << bytes.substr(copied, line.text_begin - copied) << text->second;
        copied = line.end;
      }
    }
    if (line.live) ++entry_index;
  }
  out << bytes.substr(copied);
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

  FileSource base_source(parsed->positionals[0], context.files, context.in);
  const auto base = std::make_unique<ResourceFile>();
  ResourcePlan plan;
  plan.lines = true;
  if (!LoadInEncoding(context, base_source, *encoding, base.get(), plan)) return kExitFailure;

  FileSource unit_source(parsed->positionals[1], context.files, context.in);
  const auto units = ReadUnits(context, unit_source, take_fuzzy);
  if (!units) return kExitFailure;
  const auto translations = MatchUnits(context, unit_source.name(), base_source, *base, *encoding, *units, omit);
  if (!translations) return kExitFailure;

  // Nothing can be refused from here on: the result goes out as it is made.
  ResultOutput result(context, output, false);
  WriteImported(result, *base, *translations);
  return result.Finish(translations->status);
}

}  // namespace talvane_cli
