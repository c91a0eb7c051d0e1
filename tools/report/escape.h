// Escaping: texts from a resource file, written so that every byte can be
// read back and nothing in them can be mistaken for the output's own
// punctuation.
//
// Valid UTF-8 passes through as it is, so that "Öffnen" reads as "Öffnen".
// Escaped are: the backslash, the quote that delimits the text, control
// bytes (tab, LF and CR as \t, \n and \r, the others and 0x7F by value),
// and every byte that is not part of a valid UTF-8 sequence (a file in
// Latin-1, say). By value means \xHH in text and TSV output. JSON strings
// are made of characters, not bytes: there a control byte is \u00HH, and a
// byte that is not UTF-8 becomes U+FFFD, the replacement character; the
// dump then adds the exact bytes in hexadecimal (see commands/dump.cpp). So
// the output is always valid UTF-8, and JSON always valid JSON.
#pragma once

#include <cstddef>
#include <string_view>

#include "report/output.h"
#include "text/utf8.h"  // the UTF-8 that passes through unescaped

namespace talvane_cli {

enum class Escaping {
  kSingleQuoted,  // inside '...' in diagnostics: \' for a quote
  kDoubleQuoted,  // inside "..." in the text dump: \" for a quote
  kTsv,           // a TSV field: no quotes, \t for the tab that separates fields
  kJson,          // inside a JSON string
  kName,          // a file name in text output: as kTsv, but a backslash stands for itself
};

void WriteEscaped(Output& out, std::string_view bytes, Escaping escaping);

// A file name as diagnostics and messages show it in text: escaped as
// kName. A line end in the name cannot break the FILE:LINE:COLUMN line,
// and a Windows path keeps its backslashes, so that editors still find the
// file. (A name that holds a backslash and "x" and two hexadecimal digits
// reads like an escape; such names are rare enough.)
void WriteFileName(Output& out, std::string_view name);

// `"member": "TEXT"` with TEXT escaped for JSON, and, when `bytes` is not
// UTF-8, `, "member_hex": "..."` with its exact bytes.
void WriteJsonMember(Output& out, std::string_view member, std::string_view bytes);

// Every byte as two small hexadecimal digits.
void WriteHex(Output& out, std::string_view bytes);

// Quotes in diagnostics stay short, as a compiler's do: a text longer than
// this many bytes is cut (at a character's start) and "..." follows.
inline constexpr std::size_t kQuoteLimit = 40;

// `bytes` in single quotes, escaped, cut to kQuoteLimit.
void WriteQuoted(Output& out, std::string_view bytes);

// `bytes` escaped as kSingleQuoted and cut to kQuoteLimit, without quotes:
// for names shown as [Menu].
void WriteShort(Output& out, std::string_view bytes);

}  // namespace talvane_cli
