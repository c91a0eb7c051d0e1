// Fuzz target: any bytes as an XLIFF file, through the import's reader
// (the system's XML parser beneath it).
//
// What must hold for every input: the reader gives units or a refusal
// (never a crash, a hang or undefined behaviour); the units of an accepted
// file, written back by the export's writer and read again, are the same
// units as the import sees them: context, obsolete, and whether the unit
// is untranslated, fuzzy (needs review) or translated, with its text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool_fuzz_support.h"

namespace {

using talvane_cli::XliffUnit;
using talvane_fuzz::Require;

enum class Standing { kUntranslated, kFuzzy, kTranslated };

// As the import reads a unit's target, its state and approved.
Standing StandingOf(const XliffUnit& unit) {
  switch (talvane_cli::TargetStateOf(unit)) {
    case talvane_cli::XliffTargetState::kUntranslated: return Standing::kUntranslated;
    case talvane_cli::XliffTargetState::kNeedsReview: return Standing::kFuzzy;
    case talvane_cli::XliffTargetState::kTranslated: return Standing::kTranslated;
  }
  return Standing::kUntranslated;
}

bool SameUnit(const XliffUnit& a, const XliffUnit& b) {
  const Standing standing = StandingOf(a);
  if (a.context != b.context || a.obsolete != b.obsolete || standing != StandingOf(b)) return false;
  return standing == Standing::kUntranslated || *a.target == *b.target;
}

bool Writable(std::string_view utf8) { return !talvane_cli::FirstXmlForbidden(utf8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = talvane_fuzz::InputOf(data, size);
  std::vector<XliffUnit> units;
  if (const auto error = talvane_cli::ReadXliff(input, &units)) {
    Require(!error->message.empty(), "a refusal that does not say why");
    Require(units.empty(), "a refusal that gave units");
    return 0;
  }

  talvane_cli::StringOutput written;
  // Made whole at once: g++ 12 at -O3 warns falsely of short strings
  // assigned member by member here.
  const talvane_cli::TranslationHeader header{"base.txt", "", "en", "talvane fuzz", false, ""};
  talvane_cli::WriteXliffStart(written, header);
  for (const XliffUnit& read : units) {
    talvane_cli::TranslationUnit unit;
    unit.context = read.context;
    unit.reference = "base.txt:1";
    unit.obsolete = read.obsolete;
    const Standing standing = StandingOf(read);
    if (standing != Standing::kUntranslated) unit.target = *read.target;
    if (standing == Standing::kFuzzy) unit.previous = "";
    // What came out of an XML parser is XML's to carry.
    Require(Writable(unit.context) && (!unit.target || Writable(*unit.target)),
            "the reader gave a text that XML 1.0 cannot carry");
    talvane_cli::WriteXliffUnit(written, unit);
  }
  talvane_cli::WriteXliffEnd(written);
  std::vector<XliffUnit> again;
  if (talvane_cli::ReadXliff(written.text(), &again)) talvane_fuzz::Fail("the reader refused what the writer wrote");
  Require(again.size() == units.size(), "written and read again, the file has another number of units");
  for (std::size_t i = 0; i < units.size(); ++i) {
    Require(SameUnit(units[i], again[i]), "written and read again, a unit changed");
  }
  return 0;
}
