// PO files (GNU gettext's format), written and read for the translation
// commands.
//
// Written: a header entry (charset UTF-8; the fields of the PO that
// --update merges, where there is one), then one entry per unit:
//   # a comment                    the translator's, kept by --update
//   #. a note                      the notes above the entry in the base
//   #: base.txt:12                 where the base has it
//   #, fuzzy, c-format             flags
//   #| msgid "Old text"            the base's text before it changed
//   msgctxt "[Menu]1"
//   msgid "Open"
//   msgstr "Ouvrir"
// and obsolete units as "#~" entries. Strings stay on one line each
// (gettext joins continued strings anyway, and a resource text never holds
// a line break); dates are the template's placeholders, so the same input
// gives the same file, and the translator's editor fills them in.
//
// Read: whatever a gettext tool, an editor or a library may write: strings
// continued over any number of lines, every escape gettext reads (\a \b \f
// \n \r \t \v \\ \", octal \ooo, hexadecimal \xhh, and no other), comments of
// every kind (the translator's "# " and "#| msgid" kept for --update),
// "#~" obsolete entries (kept as obsolete, and ignored by the
// import), CR LF line ends, a UTF-8 byte-order mark, header fields in any
// order, and a charset other than UTF-8 (converted). Plural forms are
// refused: a resource entry has one text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/output.h"
#include "translation/translation_unit.h"

namespace talvane_cli {

// The header entry, then each unit in turn.
void WritePoHeader(Output& out, const TranslationHeader& header);
void WritePoUnit(Output& out, const TranslationUnit& unit);
// The same as a TranslationWriter, which carries any text.
std::unique_ptr<TranslationWriter> MakePoWriter(Output& out);

// One entry of a PO file as read, its strings in UTF-8.
struct PoEntry {
  std::optional<std::string> context;
  std::string msgid;
  std::string msgstr;
  std::vector<std::string> comments;    // the translator's: "# " lines, without the "# "
  std::optional<std::string> previous;  // "#| msgid": the text the translation was made for
  bool fuzzy = false;
  bool obsolete = false;
  std::uint64_t line = 0;  // of its first keyword
  std::uint64_t msgstr_line = 0;
};

using PoError = TranslationFileError;

// Reads a whole PO file into *entries (the header entry left out). On a
// malformed file, returns where and why.
std::optional<PoError> ReadPo(std::string_view file, std::vector<PoEntry>* entries);
// The same, each entry handed to `take` as it is read (once the charset is
// known: with the header, or at the end when there is none). On a
// malformed file, what `take` was given is to be dropped.
std::optional<PoError> ReadPo(std::string_view file, const std::function<void(PoEntry&&)>& take);
// The same, with the header entry's msgstr (its fields, in the file's
// charset; "" without one) in *header.
std::optional<PoError> ReadPo(std::string_view file, const std::function<void(PoEntry&&)>& take, std::string* header);

// The value of the header field `name` ("Language"), or "".
std::string PoHeaderField(std::string_view header, std::string_view name);

}  // namespace talvane_cli
