/*
 * Writes a finished diagnostic as a text line or as one JSON object. The severity and the code's
 * name come from the table row of its Code, so callers pass neither.
 */
#include "report/diagnostics.h"

#include "report/escape.h"

namespace talvane_cli {

void Diagnostics::WriteCount(Output& out, std::uint64_t count, std::string_view singular, std::string_view plural) {
  out << count << ' ' << (count == 1 ? singular : plural);
}

void Diagnostics::Write(std::string_view file, std::uint64_t line, std::uint64_t column, Code code,
                        std::optional<ReportedEntry> entry, std::string_view message) {
  const CodeInfo& info = InfoOf(code);
  if (format_ == DiagnosticFormat::kText) {
    WriteFileMessage(out_, file, line, column, info.severity, message);
    // The text form ends here: the entry and the translation appear in JSON only.
    return;
  }
  out_ << '{';
  WriteJsonMember(out_, "file", file);
  out_ << ", \"line\": " << line << ", \"column\": " << column << R"(, "severity": ")" << NameOf(info.severity)
       << R"(", "code": ")" << info.name << '"';
  // Section and id are left out together when the diagnostic is not about one entry.
  if (entry) {
    out_ << ", ";
    WriteJsonMember(out_, "section", entry->section);
    out_ << ", \"id\": " << entry->id;
  }
  out_ << R"(, "message": ")";
  WriteEscaped(out_, message, Escaping::kJson);
  out_ << '"';
  // An empty name means that no translation is set, and the member is then left out.
  if (!translation_.empty()) {
    out_ << ", ";
    WriteJsonMember(out_, "translation", translation_);
  }
  out_ << "}\n";
}

}  // namespace talvane_cli
