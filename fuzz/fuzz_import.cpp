// Fuzz target: `talvane import` on any base file and any PO or XLIFF bytes,
// with any of its options.
//
// What must hold: the command refuses (exit 2, nothing written) or writes
// a resource file; that file loads with the library, and in it
//   - every entry of the base that no unit names keeps its text;
//   - an entry whose unit is translated has the unit's text, in the
//     base's encoding;
//   - an entry whose unit is untranslated keeps its text, or with
//     --untranslated omit is gone;
//   - no entry is there that the base does not have;
// and the exit status is 1 exactly when some unit matches no entry, is
// stale (translated from another text than the base's: taken as fuzzy) or
// brings a translation whose placeholders differ from the base's.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool_fuzz_support.h"

namespace {

using talvane_fuzz::Require;

struct Unit {
  std::optional<std::string> context;
  std::string text;
  std::string source;
  bool has_text = false;
  bool review = false;
};

// The live units of the file as the import reads them, or nothing for a
// file it refuses.
std::optional<std::vector<Unit>> UnitsOf(std::string_view file, bool xliff) {
  std::vector<Unit> units;
  if (xliff) {
    std::vector<talvane_cli::XliffUnit> read;
    if (talvane_cli::ReadXliff(file, &read, "base.txt")) return std::nullopt;
    for (talvane_cli::XliffUnit& unit : read) {
      if (unit.obsolete) continue;
      const talvane_cli::XliffTargetState state = talvane_cli::TargetStateOf(unit);
      // An empty target in a final state is an empty translation.
      const bool has_text = unit.target && state != talvane_cli::XliffTargetState::kUntranslated;
      std::optional<std::string> context;
      if (!unit.context.empty()) context = unit.context;
      units.push_back(Unit{context, unit.target.value_or(""), unit.source, has_text,
                           state == talvane_cli::XliffTargetState::kNeedsReview});
    }
  } else {
    std::vector<talvane_cli::PoEntry> read;
    if (talvane_cli::ReadPo(file, &read)) return std::nullopt;
    for (talvane_cli::PoEntry& entry : read) {
      if (entry.obsolete) continue;
      units.push_back(Unit{entry.context, entry.msgstr, entry.msgid, !entry.msgstr.empty(), entry.fuzzy});
    }
  }
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const talvane_fuzz::Pieces pieces = talvane_fuzz::CutInput(talvane_fuzz::InputOf(data, size), 2);
  const std::string_view base_bytes = pieces.files[0];
  const std::string_view unit_bytes = pieces.files[1];
  const bool xliff = (pieces.options & 1) != 0;
  const bool take_fuzzy = (pieces.options & 2) != 0;
  const bool omit = (pieces.options & 4) != 0;
  const talvane_cli::ResourceEncoding& encoding = talvane_fuzz::EncodingFrom(pieces.options >> 3);

  talvane_fuzz::MemoryFiles files;
  const std::string unit_name = xliff ? "fr.xlf" : "fr.po";
  files.Put("base.txt", base_bytes);
  files.Put(unit_name, unit_bytes);
  std::vector<std::string> args{"import", "base.txt", unit_name, "--encoding", encoding.name()};
  if (take_fuzzy) args.push_back("--fuzzy");
  if (omit) args.insert(args.end(), {"--untranslated", "omit"});
  const talvane_fuzz::ToolRun run = talvane_fuzz::RunTool(files, args);
  if (run.status == 2) {
    Require(run.out.empty(), "a refused import wrote output");
    Require(!run.err.empty(), "a refused import did not say why");
    return 0;
  }

  const auto units = UnitsOf(unit_bytes, xliff);
  Require(units.has_value(), "the import took a file that its reader refuses");
  const auto base = std::make_unique<talvane_cli::ResourceFile>();
  const auto result = std::make_unique<talvane_cli::ResourceFile>();
  talvane_fuzz::LoadResource(base_bytes, base.get());
  talvane_fuzz::LoadResource(run.out, result.get());

  // Each unit to the entry it names: the section as the encoding spells
  // it (folded as the library folds it), or where the base spells it
  // otherwise, as the export writes it.
  std::map<std::string, std::string> exported;  // UTF-8 form: the base's bytes
  for (const talvane_cli::ResourceEntry& entry : base->entries) {
    const std::string_view section = base->SectionOf(entry);
    std::string utf8 = encoding.ToUtf8(section);
    std::string again;
    if (encoding.Encode(utf8, &again) || again != section) exported.emplace(std::move(utf8), section);
  }
  std::vector<const Unit*> unit_of(base->entries.size(), nullptr);
  std::vector<unsigned char> translated(base->entries.size(), 0);
  bool unmatched = false;
  bool warned = false;
  for (const Unit& unit : *units) {
    const auto name = unit.context ? talvane_cli::ParseContext(*unit.context) : std::nullopt;
    const talvane_cli::ResourceEntry* entry = nullptr;
    std::string section;
    if (name && exported.count(name->section) != 0) entry = base->Find(exported[name->section], name->id);
    if (name && entry == nullptr && !encoding.Encode(name->section, &section)) entry = base->Find(section, name->id);
    if (entry == nullptr) {
      unmatched = true;
      continue;
    }
    const auto index = static_cast<std::size_t>(entry - base->entries.data());
    Require(unit_of[index] == nullptr, "the import took two units for one entry");
    unit_of[index] = &unit;
    const std::string base_text = encoding.ToUtf8(base->TextOf(*entry));
    const bool stale = unit.has_text && unit.source != base_text;
    translated[index] = unit.has_text && ((!unit.review && !stale) || take_fuzzy);
    warned = warned || stale || (translated[index] && !talvane_cli::ComparePlaceholders(base_text, unit.text).empty());
  }
  Require((run.status == 1) == (unmatched || warned),
          "the exit status is 1 other than for a unit that matches no entry, a stale unit or placeholders that differ");

  std::size_t kept = 0;
  for (std::size_t i = 0; i < base->entries.size(); ++i) {
    const talvane_cli::ResourceEntry& entry = base->entries[i];
    const talvane_cli::ResourceEntry* now = result->Find(base->SectionOf(entry), entry.id);
    const Unit* unit = unit_of[i];
    if (unit == nullptr || !translated[i]) {
      if (unit != nullptr && omit) {
        Require(now == nullptr, "an untranslated entry was not omitted");
        continue;
      }
      Require(now != nullptr, "an entry no unit translates is gone");
      Require(result->TextOf(*now) == base->TextOf(entry), "an entry no unit translates changed its text");
    } else {
      std::string expected;
      Require(!encoding.Encode(unit->text, &expected), "the import wrote a text its encoding cannot hold");
      Require(now != nullptr, "a translated entry is gone");
      Require(result->TextOf(*now) == expected, "a translated entry does not have its unit's text");
    }
    ++kept;
  }
  Require(result->entries.size() == kept, "the import made an entry the base does not have");
  return 0;
}
