// TranslationUnit: one entry of a resource file as a translation file
// (PO or XLIFF) carries it, in UTF-8. The export makes them; the PO and
// XLIFF writers lay them out; the readers give back what the import needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane_cli {

// The name of an entry in a translation file: "[Menu]1", the section as
// written, then the id in decimal. Section names may hold "]", ids never
// do, so the last "]" ends the name.
std::string ContextOf(std::string_view section, std::uint32_t id);
struct EntryName {
  std::string section;
  std::uint32_t id = 0;
};
std::optional<EntryName> ParseContext(std::string_view context);

struct TranslationUnit {
  std::string context;                  // "[Menu]1"
  std::string source;                   // the base's text
  std::optional<std::string> target;    // the translation's, if it has one
  std::vector<std::string> notes;       // the notes above the entry in the base, and the export's own
  std::vector<std::string> comments;    // the translator's (PO "# "), kept from the PO that --update merges
  std::string reference;                // "base.txt:12"
  std::uint64_t line = 0;               // in the base; of the translation, for obsolete units
  bool c_format = false;                // the base's text has printf placeholders
  std::optional<std::string> previous;  // the base's text before it changed (--previous): needs review
  bool fuzzy = false;                   // a draft or a suggestion to review, also without `previous`
  bool obsolete = false;                // only the translation has it
};

// What a translation file's header says about its units.
struct TranslationHeader {
  std::string original;         // the base's file name as given
  std::string language;         // "" when not known
  std::string source_language;  // XLIFF only
  std::string generator;        // "talvane 1.0.0.1"
  bool template_only = false;   // no translation: a POT
  std::string kept_fields;      // PO: the header fields of the PO that --update merges, in UTF-8 ("" for new ones)
};

// A translation file's format, as the export writes it: its start, each
// unit in turn, its end, on the Output it was made for; and what it
// cannot carry.
class TranslationWriter {
 public:
  virtual ~TranslationWriter() = default;
  virtual void Start(const TranslationHeader& header) = 0;
  virtual void Unit(const TranslationUnit& unit) = 0;
  virtual void End() = 0;
  // The offset of the first character of `utf8` that the format cannot
  // carry in any form, if any.
  virtual std::optional<std::size_t> FirstUncarried(std::string_view utf8) const = 0;
  // Why, after "holds the control character ...": ", which ... ".
  virtual std::string_view WhyUncarried() const = 0;
};

// Why a translation file (PO or XLIFF) was refused, and where: its line,
// and the byte column (1-based; 0 where only the line is known).
struct TranslationFileError {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string message;
};

}  // namespace talvane_cli
