#include "cli/tool.h"

#include <algorithm>
#include <array>
#include <new>

#include "cli/help_text.h"
#include "commands/commands.h"
#include "report/escape.h"
#include "report/load_status_text.h"

#ifndef TALVANE_VERSION_TEXT
#error "TALVANE_VERSION_TEXT comes from the CMake project version"
#endif

namespace talvane_cli {
namespace {

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

int Dispatch(Context& context, const std::vector<std::string>& args) {
  if (args.empty()) return ReportUsageError(context, "no command given", kToolSynopsis);
  const std::string& command = args[0];
  if (command == "--version") {
    context.out << "talvane " TALVANE_VERSION_TEXT "\n";
    return kExitOk;
  }
  if (AsksForHelp(args)) {
    WriteHelp(context.out, TALVANE_VERSION_TEXT);
    return kExitOk;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "get") return RunGet(context, rest);
  if (command == "dump") return RunDump(context, rest);
  if (command == "check") return RunCheck(context, rest);
  if (command == "compare") return RunCompare(context, rest);
  if (command == "export") return RunExport(context, rest);
  if (command == "import") return RunImport(context, rest);
  return ReportUsageError(context, "unknown command '" + command + "'", kToolSynopsis);
}

}  // namespace

std::optional<ParsedArgs> ParseCommand(Context& context, const CommandSpec& command,
                                       const std::vector<std::string>& args) {
  ParsedArgs parsed;
  if (const auto problem = ParseArgs(args, command.options, &parsed)) {
    ReportUsageError(context, *problem, command.synopsis);
    return std::nullopt;
  }
  const std::size_t given = parsed.positionals.size();
  if (given < command.positionals.size()) {
    ReportUsageError(context, "missing " + std::string(command.positionals[given]), command.synopsis);
    return std::nullopt;
  }
  if (given > command.positionals.size() && !command.last_repeats) {
    ReportUsageError(context, "unexpected argument '" + parsed.positionals[command.positionals.size()] + "'",
                     command.synopsis);
    return std::nullopt;
  }
  return parsed;
}

std::optional<std::size_t> ParseFormat(Context& context, const ParsedArgs& parsed, std::string_view synopsis,
                                       std::span<const std::string_view> names) {
  const auto name = parsed.Value("format");
  if (!name) return 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (*name == names[i]) return i;
  }
  ReportUsageError(context, "unknown format '" + *name + "'", synopsis);
  return std::nullopt;
}

std::optional<ReportCommand> ParseReportCommand(Context& context, std::string_view synopsis,
                                                std::span<const std::string_view> positionals,
                                                const std::vector<std::string>& args,
                                                std::span<const KnownOption> own_options) {
  static constexpr std::array<KnownOption, 3> kOptions{{{"strict", false}, {"quiet", false}, {"format", true}}};
  static constexpr std::array<std::string_view, 2> kFormats{"text", "json"};
  std::vector<KnownOption> options(kOptions.begin(), kOptions.end());
  options.insert(options.end(), own_options.begin(), own_options.end());
  auto parsed = ParseCommand(context, {synopsis, options, positionals, true}, args);
  if (!parsed) return std::nullopt;
  const auto format = ParseFormat(context, *parsed, synopsis, kFormats);
  if (!format) return std::nullopt;
  // Standard input can be read once: a second "-" would read nothing.
  if (std::count(parsed->positionals.begin(), parsed->positionals.end(), "-") > 1) {
    ReportUsageError(context, "standard input ('-') given more than once", synopsis);
    return std::nullopt;
  }
  const Diagnostics diagnostics(context.out, static_cast<DiagnosticFormat>(*format), parsed->Has("quiet"),
                                parsed->Has("strict"));
  return ReportCommand{std::move(*parsed), diagnostics};
}

int ReportUsageError(Context& context, std::string_view problem, std::string_view synopsis) {
  context.err << "talvane: " << problem << " (usage: " << synopsis << ")\n";
  return kExitFailure;
}

int ReportLoadFailure(Context& context, std::string_view path, talvane::LoadStatus status) {
  context.err << "talvane: cannot load '";
  WriteFileName(context.err, path);
  context.err << "': " << talvane::DescribeLoadStatus(status) << '\n';
  return kExitFailure;
}

int RunTool(const std::vector<std::string>& args, Output& out, Output& err, talvane::FileLayer& files, std::FILE* in) {
  Context context{out, err, files, in};
  int status;
  try {
    status = Dispatch(context, args);
  } catch (const std::bad_alloc&) {
    // Outside a load (a load says which file it was): the arguments, the output.
    out.Flush();
    err << "talvane: out of memory\n";
    status = kExitFailure;
  }
  if (!out.Flush()) {
    err << "talvane: cannot write the output\n";
    status = kExitFailure;
  }
  err.Flush();
  return status;
}

}  // namespace talvane_cli
