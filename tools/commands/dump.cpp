// talvane dump FILE [--format text|tsv|json]
//
// Loads the file as the library does, with a sink around the table
// builder that writes each entry the moment the table takes it. An entry
// that the table refuses (a later duplicate) is not written, so the dump is
// exactly the table, in file order; and since nothing is collected, a dump
// of millions of entries needs no more memory than a load. FILE "-" is
// standard input.
//
// When a load fails part way (memory runs out in a file of millions of
// entries), what was written stays written, and the exit status (2) and the
// message on standard error say that the dump is cut short. JSON is closed
// all the same, so that the output is still valid JSON: holding the whole
// dump back until the load is done would double the memory that it needs,
// and so make it fail sooner. Memory runs out only in the load, between two
// entries: writing an entry asks for none (report/output.h), so none is cut in two.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "commands/commands.h"
#include "loader/loader.h"
#include "report/escape.h"
#include "resource/file_source.h"
#include "table/string_table.h"

namespace talvane_cli {
namespace {

enum class DumpFormat { kText, kTsv, kJson };

constexpr std::array<Positional, 1> kPositionals{{{.name = "FILE"}}};
constexpr std::array<Option, 1> kOptions{{
    {.name = "format",
     .value = "text|tsv|json",
     .help = "text (the default): LINE: [SECTION] ID=\"TEXT\"; tsv: a header row, then LINE, SECTION, ID and TEXT "
             "separated by tabs; json: an array of objects with the members line, section, id and text."},
}};
constexpr std::array<Example, 1> kExamples{{
    {"talvane dump --format tsv resources.txt",
     "Lists every entry the library keeps, one a line, with the line it came from."},
}};

}  // namespace

int RunDump(Context& context, const ParsedArgs& parsed);

const Command kDumpCommand{
    .name = "dump",
    .positionals = kPositionals,
    .options = kOptions,
    .description =
        "List every entry of the table in file order: its line, the section as written, the id and the text. Valid "
        "UTF-8 passes through; backslashes, control bytes and bytes that are not UTF-8 are escaped (\\xHH; in JSON, "
        "control bytes as \\u00HH, and a text or section with bytes that are not UTF-8 has them as U+FFFD and comes "
        "with text_hex or section_hex, its exact bytes in hexadecimal). FILE - reads standard input. Should the load "
        "fail part way (memory running out), the entries printed stay, JSON is closed, and the status is 2.",
    .exit_status = "0, or 2 when the file could not be loaded.",
    .examples = kExamples,
    .run = RunDump,
};

namespace {

// Writes entries one by one in one of the formats:
//   text  3: [Menu] 1="Open"
//   tsv   line<TAB>section<TAB>id<TAB>text, after a header row
//   json  [ {"line": 3, "section": "Menu", "id": 1, "text": "Open"}, ... ]
//         where a section or text holds bytes that are not UTF-8, they
//         show as U+FFFD, and "section_hex" or "text_hex" follows with
//         the exact bytes.
class EntryWriter {
 public:
  EntryWriter(Output& out, DumpFormat format) : out_(out), format_(format) {}

  void Entry(std::uint64_t line, std::string_view section, std::uint32_t id, std::string_view text) {
    Begin();
    switch (format_) {
      case DumpFormat::kText:
        out_ << line << ": [";
        WriteEscaped(out_, section, Escaping::kDoubleQuoted);
        out_ << "] " << id << "=\"";
        WriteEscaped(out_, text, Escaping::kDoubleQuoted);
        out_ << "\"\n";
        break;
      case DumpFormat::kTsv:
        out_ << line << '\t';
        WriteEscaped(out_, section, Escaping::kTsv);
        out_ << '\t' << id << '\t';
        WriteEscaped(out_, text, Escaping::kTsv);
        out_ << '\n';
        break;
      case DumpFormat::kJson:
        out_ << (first_ ? "\n" : ",\n") << "  {\"line\": " << line << ", ";
        WriteJsonMember(out_, "section", section);
        out_ << ", \"id\": " << id << ", ";
        WriteJsonMember(out_, "text", text);
        out_ << '}';
        break;
    }
    first_ = false;
  }

  void End() {
    Begin();
    if (format_ == DumpFormat::kJson) out_ << (first_ ? "]\n" : "\n]\n");
  }

  // After a failed load: closes what was begun, and begins nothing.
  void Abandon() {
    if (begun_) End();
  }

 private:
  // The header row or the bracket, once: at the first entry, or at the
  // end of an empty table, so that a file that cannot be read prints none.
  void Begin() {
    if (begun_) return;
    if (format_ == DumpFormat::kTsv) out_ << "line\tsection\tid\ttext\n";
    if (format_ == DumpFormat::kJson) out_ << '[';
    begun_ = true;
  }

  Output& out_;
  DumpFormat format_;
  bool begun_ = false;
  bool first_ = true;
};

// The line walk's sink: the table builder, and a writer told of every entry
// the table keeps.
class DumpSink {
 public:
  static constexpr bool kCountLines = true;

  DumpSink(talvane::StringTable& table, talvane::TableBuilder& builder, EntryWriter& writer)
      : table_(table), builder_(builder), writer_(writer) {}

  void OnHeader(const talvane::Line& line, std::string_view name) {
    // The walk's view of the name lasts only for this call: the builder
    // packs texts over it later.
    section_.assign(name);
    builder_.OnHeader(line, name);
  }

  void OnEntry(const talvane::Line& line, std::string_view id_text, std::uint32_t id, std::string_view text) {
    if (!builder_.OnEntry(line, id_text, id, text)) return;
    // The text as the table now holds it, where the builder packed it.
    writer_.Entry(line.number, section_, id, *table_.FindText(builder_.current_section(), id));
  }

  void OnIgnored(const talvane::Line&, talvane::IgnoredLine) noexcept {}
  void OnNul(std::uint64_t, std::uint64_t) noexcept {}

 private:
  talvane::StringTable& table_;
  talvane::TableBuilder& builder_;
  EntryWriter& writer_;
  std::string section_;
};

}  // namespace

int RunDump(Context& context, const ParsedArgs& parsed) {
  const auto format = ParseFormat(context, parsed);
  if (!format) return kExitFailure;
  const std::string& path = parsed.positionals[0];

  EntryWriter writer(context.out, static_cast<DumpFormat>(*format));
  FileSource source(path, context.files, context.in);
  talvane::LoadStatus status;
  {
    // The table is given back before the JSON is closed after a failure.
    talvane::StringTable table;
    status = source.Load(table, [&](talvane::TableBuilder& builder) { return DumpSink(table, builder, writer); });
  }
  if (status != talvane::LoadStatus::kOk) {
    writer.Abandon();
    return ReportLoadFailure(context, path, status);
  }
  writer.End();
  return kExitOk;
}

}  // namespace talvane_cli
