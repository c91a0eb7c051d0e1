// The commands of the talvane tool, and what they share.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/help_text.h"
#include "platform/file_layer.h"
#include "platform/load_status.h"
#include "report/diagnostics.h"
#include "report/output.h"

namespace talvane_cli {

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFinding = 1;  // get: not found; check, compare: warnings
inline constexpr int kExitFailure = 2;  // a file could not be loaded, or a usage error

struct Context {
  Output& out;
  Output& err;
  talvane::FileLayer& files;
  std::FILE* in = nullptr;  // standard input, for a FILE given as "-"; null: none
};

// What a command's arguments may be.
struct CommandSpec {
  std::string_view synopsis;
  std::span<const KnownOption> options;
  std::span<const std::string_view> positionals;  // their names, in order: "FILE", "SECTION"
  bool last_repeats = false;                      // FILE...: the last one may come any number of times (once at least)
};

// The preamble of every command: parses `args` by `command`. On a usage error
// it reports it and returns nothing; the command then exits with
// kExitFailure.
std::optional<ParsedArgs> ParseCommand(Context& context, const CommandSpec& command,
                                       const std::vector<std::string>& args);

// The index in `names` of the value given for --format (0 without one), or
// nothing after a usage error reported.
std::optional<std::size_t> ParseFormat(Context& context, const ParsedArgs& parsed, std::string_view synopsis,
                                       std::span<const std::string_view> names);

// The preamble of check and compare, which share their options (--strict,
// --quiet, --format text|json), and take `own_options` besides: the
// arguments, and the diagnostics those options ask for. Nothing after a
// usage error reported.
struct ReportCommand {
  ParsedArgs args;
  Diagnostics diagnostics;
};
std::optional<ReportCommand> ParseReportCommand(Context& context, std::string_view synopsis,
                                                std::span<const std::string_view> positionals,
                                                const std::vector<std::string>& args,
                                                std::span<const KnownOption> own_options = {});

// "talvane: missing ID (usage: ...)" on stderr, one line; returns
// kExitFailure.
int ReportUsageError(Context& context, std::string_view problem, std::string_view synopsis);

// "talvane: cannot load 'FILE': no such file" on stderr; returns kExitFailure.
int ReportLoadFailure(Context& context, std::string_view path, talvane::LoadStatus status);

// Each takes the arguments after its name.
int RunGet(Context& context, const std::vector<std::string>& args);
int RunDump(Context& context, const std::vector<std::string>& args);
int RunCheck(Context& context, const std::vector<std::string>& args);
int RunCompare(Context& context, const std::vector<std::string>& args);
int RunExport(Context& context, const std::vector<std::string>& args);
int RunImport(Context& context, const std::vector<std::string>& args);

}  // namespace talvane_cli
