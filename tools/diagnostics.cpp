/*
 * Writes a finished diagnostic as one line, either plain text or a JSON object. In JSON the file
 * name and the message go through WriteEscaped, so a quote or a line end in them cannot close the
 * string or split the object.
 */
#include "diagnostics.h"

#include "escape.h"

namespace talvane_cli {

// Only a count of exactly 1 takes the singular; 0 takes the plural.
void Diagnostics::WriteCount(Output& out, std::uint64_t count, std::string_view singular, std::string_view plural) {
  out << count << ' ' << (count == 1 ? singular : plural);
}

void Diagnostics::Write(std::string_view file, std::uint64_t line, std::uint64_t column, Severity severity,
                        std::string_view code, std::string_view message) {
  const std::string_view name = severity == Severity::kWarning ? "warning" : "note";
  if (format_ == DiagnosticFormat::kText) {
    out_ << file << ':' << line << ':' << column << ": " << name << ": " << message << '\n';
    return;
  }
  out_ << "{\"file\": \"";
  WriteEscaped(out_, file, Escaping::kJson);
  out_ << "\", \"line\": " << line << ", \"column\": " << column << ", \"severity\": \"" << name
       << "\", \"code\": \"" << code << "\", \"message\": \"";
  WriteEscaped(out_, message, Escaping::kJson);
  out_ << "\"}\n";
}

}  // namespace talvane_cli
