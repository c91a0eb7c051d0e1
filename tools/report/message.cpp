/*
 * Builds the tool's one-line messages, with or without a place in a file. The line end is written
 * after the escaped text, so it is the only one in the line.
 */
#include "report/message.h"

#include "report/escape.h"

namespace talvane_cli {

std::string_view NameOf(Severity severity) noexcept {
  switch (severity) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  return "";
}

void WriteFileMessage(Output& out, std::string_view file, std::uint64_t line, std::uint64_t column, Severity severity,
                      std::string_view message) {
  WriteFileName(out, file);
  out << ':' << line;
  // Lines are written even when 0, columns only from 1 up.
  if (column != 0) out << ':' << column;
  out << ": " << NameOf(severity) << ": ";
  WriteEscaped(out, message, Escaping::kName);
  out << '\n';
}

void WriteToolMessage(Output& out, std::string_view message) {
  out << "talvane: ";
  WriteEscaped(out, message, Escaping::kName);
  out << '\n';
}

}  // namespace talvane_cli
