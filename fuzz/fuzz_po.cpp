// Fuzz target: any bytes as a PO file, through the import's reader.
//
// What must hold for every input: the reader gives units or a refusal
// (never a crash, a hang or undefined behaviour), and a refusal says where;
// the units of an accepted file, written back by the export's writer and
// read again, are the same units: context, msgid, msgstr, obsolete, and for
// a live entry whether it is fuzzy.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tool_fuzz_support.h"

namespace {

using talvane_cli::PoEntry;
using talvane_fuzz::Require;

// The writer always writes a context; an entry without one reads back
// with an empty one.
bool SameEntry(const PoEntry& a, const PoEntry& b) {
  return a.context.value_or("") == b.context.value_or("") && a.msgid == b.msgid && a.msgstr == b.msgstr &&
         a.obsolete == b.obsolete && (a.obsolete || a.fuzzy == b.fuzzy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = talvane_fuzz::InputOf(data, size);
  std::vector<PoEntry> entries;
  if (const auto error = talvane_cli::ReadPo(input, &entries)) {
    Require(error->line >= 1 && !error->message.empty(), "a refusal that says neither where nor why");
    Require(entries.empty(), "a refusal that gave units");
    return 0;
  }

  talvane_cli::StringOutput written;
  talvane_cli::TranslationHeader header;
  header.original = "base.txt";
  header.generator = "talvane fuzz";
  talvane_cli::WritePoHeader(written, header);
  for (const PoEntry& entry : entries) {
    talvane_cli::TranslationUnit unit;
    unit.context = entry.context.value_or("");
    unit.source = entry.msgid;
    unit.target = entry.msgstr;
    unit.obsolete = entry.obsolete;
    unit.reference = "base.txt:1";
    if (entry.fuzzy && !entry.obsolete) unit.previous = entry.msgid;  // the writer's way to say fuzzy
    talvane_cli::WritePoUnit(written, unit);
  }
  std::vector<PoEntry> again;
  if (talvane_cli::ReadPo(written.text(), &again)) talvane_fuzz::Fail("the reader refused what the writer wrote");
  Require(again.size() == entries.size(), "written and read again, the file has another number of units");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Require(SameEntry(entries[i], again[i]), "written and read again, a unit changed");
  }
  return 0;
}
