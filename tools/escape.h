// Escaping: texts from a resource file, written so that every byte can be
// read back and nothing in them can be mistaken for the output's own
// punctuation.
//
// Printable ASCII (0x20-0x7E) stays as it is, except the backslash and the
// quote that delimits the text. Tab, LF and CR become \t, \n and \r. Every
// other control byte, 0x7F and every byte of 0x80 and above is written by
// its value: \xHH in text and TSV output, \u00HH in JSON. JSON strings are
// made of characters, not bytes; a reader gets the file's bytes back by
// taking each character of U+0000-U+00FF as one byte, and the output is
// always plain ASCII, so valid UTF-8 whatever the file held.
#pragma once

#include <string_view>

#include "output.h"

namespace talvane_cli {

enum class Escaping {
  kSingleQuoted,  // inside '...' in diagnostics: \' for a quote
  kDoubleQuoted,  // inside "..." in the text dump: \" for a quote
  kTsv,           // a TSV field: no quotes, \t for the tab that separates fields
  kJson,          // inside a JSON string
};

void WriteEscaped(Output& out, std::string_view bytes, Escaping escaping);

}  // namespace talvane_cli
