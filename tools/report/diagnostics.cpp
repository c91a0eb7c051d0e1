#include "report/diagnostics.h"

#include "report/escape.h"

namespace talvane_cli {

void Diagnostics::WriteCount(Output& out, std::uint64_t count, std::string_view singular, std::string_view plural) {
  out << count << ' ' << (count == 1 ? singular : plural);
}

void Diagnostics::Write(std::string_view file, std::uint64_t line, std::uint64_t column, Severity severity,
                        std::string_view code, std::optional<EntryKey> entry, std::string_view message) {
  const std::string_view name = severity == Severity::kError     ? "error"
                                : severity == Severity::kWarning ? "warning"
                                                                 : "note";
  if (format_ == DiagnosticFormat::kText) {
    WriteFileName(out_, file);
    out_ << ':' << line << ':' << column << ": " << name << ": " << message << '\n';
    return;
  }
  out_ << '{';
  WriteJsonMember(out_, "file", file);
  out_ << ", \"line\": " << line << ", \"column\": " << column << ", \"severity\": \"" << name << "\", \"code\": \""
       << code << '"';
  if (entry) {
    out_ << ", ";
    WriteJsonMember(out_, "section", entry->section);
    out_ << ", \"id\": " << entry->id;
  }
  out_ << ", \"message\": \"";
  WriteEscaped(out_, message, Escaping::kJson);
  out_ << "\"}\n";
}

}  // namespace talvane_cli
