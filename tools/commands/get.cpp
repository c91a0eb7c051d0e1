// talvane get FILE SECTION ID [--default TEXT] [--capacity N]
// FILE "-" is standard input.
//
// Prints exactly what GetResourceString would put in the host's buffer: the
// same load, the same trimming and key, the same copy rule. Without
// --capacity the buffer is as large as the text, so nothing is cut. A
// miss without --default prints nothing, and says so on standard error.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "api/copy_text.h"
#include "api/host_lookup.h"
#include "cli/command_line.h"
#include "commands/commands.h"
#include "loader/loader.h"
#include "report/escape.h"
#include "report/message.h"
#include "resource/file_source.h"
#include "table/string_table.h"

namespace talvane_cli {
namespace {

constexpr std::array<Positional, 3> kPositionals{{{.name = "FILE"}, {.name = "SECTION"}, {.name = "ID"}}};
constexpr std::array<Option, 2> kOptions{{
    {.name = "default", .value = "TEXT", .help = "what a missing entry gives (printed, then exit 1)."},
    {.name = "capacity",
     .value = "N",
     .help = "the host's buffer size in bytes, terminator included, so at most N-1 bytes are printed (no limit "
             "without it)."},
}};
constexpr std::array<Example, 2> kExamples{{
    {"talvane get resources.txt Messages 10",
     "Prints the text of id 10 in the section [Messages], Are you sure? (y/n), and exits with 0."},
    {"talvane get resources.txt menu 99 --default \"(none)\"",
     "Section names match without regard to case; the file has no id 99 there, so this prints (none), as a host "
     "that passed that default would get it, and exits with 1."},
}};

}  // namespace

int RunGet(Context& context, const ParsedArgs& parsed);

const Command kGetCommand{
    .name = "get",
    .positionals = kPositionals,
    .options = kOptions,
    .description =
        "Print the text that GetResourceString gives for SECTION and ID, and a newline. A missing entry "
        "prints nothing on standard output (or the default) and says so on standard error. FILE - reads "
        "standard input.",
    .exit_status = "0 found, 1 not found, 2 the file could not be loaded.",
    .examples = kExamples,
    .run = RunGet,
};

namespace {

// What the copy rule leaves in a buffer of `capacity` bytes, up to its
// terminator. The copy writes at most text.size() + 1 bytes, so a buffer of
// that size, given as the capacity when it is the smaller, holds the same
// bytes as the host's would: a capacity of 4 GiB costs no 4 GiB.
std::string CopiedText(std::string_view text, std::optional<std::uint32_t> capacity) {
  if (!capacity) return std::string(text);
  const std::uint64_t needed = static_cast<std::uint64_t>(text.size()) + 1;
  const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(*capacity, needed));
  std::string buffer(size, '\0');
  talvane::CopyText(text, buffer.data(), size);
  buffer.resize(std::min<std::size_t>(buffer.find('\0'), buffer.size()));
  return buffer;
}

}  // namespace

int RunGet(Context& context, const ParsedArgs& parsed) {
  const std::string& path = parsed.positionals[0];
  const std::string& section = parsed.positionals[1];
  const std::optional<std::uint32_t> id = ParseUint32(parsed.positionals[2]);
  if (!id) {
    return ReportUsageError(context, "ID must be a number from 0 to 4294967295, not '" + parsed.positionals[2] + "'");
  }
  std::optional<std::uint32_t> capacity;
  if (const auto text = parsed.Value("capacity")) {
    capacity = ParseUint32(*text);
    if (!capacity) {
      return ReportUsageError(context, "--capacity must be a number from 0 to 4294967295, not '" + *text + "'");
    }
  }
  const std::optional<std::string> default_text = parsed.Value("default");

  // The one load path, from the file's bytes, so that "-" reads standard
  // input as check and compare do.
  FileSource source(path, context.files, context.in);
  auto table = std::make_unique<talvane::StringTable>();
  if (const auto status = source.Load(*table, talvane::PlainLoad{}); status != talvane::LoadStatus::kOk) {
    return ReportLoadFailure(context, path, status);
  }
  if (const auto* const text = talvane::FindForHost(*table, section.c_str(), *id)) {
    context.out << CopiedText(text, capacity) << '\n';
    return kExitOk;
  }
  // A default is a C string: an argument cannot hold a NUL, so its length is its size.
  if (default_text) {
    context.out << CopiedText(*default_text, capacity) << '\n';
  } else {
    // Nothing on standard output could be an empty text: say it is none.
    WriteToolMessage(context.err, [&](Output& out) {
      WriteShort(out << "no entry [", section);
      WriteFileName(out << "] " << *id << " in '", source.name());
      out << '\'';
    });
  }
  return kExitFinding;
}

}  // namespace talvane_cli
