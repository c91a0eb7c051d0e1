/*
 * Takes one command line from raw arguments to an exit status. RunTool builds the Context, hands
 * it to Dispatch and flushes both outputs at the end. Dispatch answers version and help itself;
 * otherwise it parses the arguments by the command's declaration and calls its run function. The
 * other functions work on the same Context, reading shared options or reporting errors to err.
 */
#include "cli/tool.h"

#include <algorithm>
#include <new>

#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/help_text.h"
#include "commands/commands.h"
#include "report/escape.h"
#include "report/load_status_text.h"
#include "report/message.h"

#ifndef TALVANE_VERSION_TEXT
#error "TALVANE_VERSION_TEXT comes from the CMake project version"
#endif

namespace talvane_cli {
namespace {

int Dispatch(Context& context, const std::vector<std::string>& args) {
  if (args.empty()) return ReportUsageError(context, "no command given");
  const std::string& name = args[0];
  // Recognised only as the first argument; whatever follows it is not looked at.
  if (name == "--" + std::string(kVersionOption.option.name)) {
    context.out << "talvane " TALVANE_VERSION_TEXT "\n";
    return kExitOk;
  }
  // Null is no error yet: "talvane --help" names no command, so help is checked first.
  const Command* command = FindCommand(name);
  // --help anywhere before "--", whatever else is wrong: the command's own
  // help, or all of it when no command is named.
  if (IsGiven(args, kHelpOption.option)) {
    if (command != nullptr) {
      WriteCommandHelp(context.out, *command);
    } else {
      WriteHelp(context.out, TALVANE_VERSION_TEXT);
    }
    return kExitOk;
  }
  if (command == nullptr) return ReportUsageError(context, "unknown command '" + name + "'");
  // Set before parsing, so that a usage error shows this command's synopsis and not the list of
  // commands.
  context.command = command;
  ParsedArgs parsed;
  if (const auto problem = ParseArgs(std::vector<std::string>(args.begin() + 1, args.end()), *command, &parsed)) {
    return ReportUsageError(context, *problem);
  }
  return command->run(context, parsed);
}

}  // namespace

std::optional<std::size_t> ParseFormat(Context& context, const ParsedArgs& parsed) {
  const auto name = parsed.Value("format");
  // Index 0 is the default, the first value declared: "text" for "text|tsv|json".
  if (!name) return 0;
  // Not null here: ParseArgs stores only options the command declares, and a "format" was found.
  const Option* format = context.command->FindOption("format");
  if (const auto index = ChoiceOf(*format, *name)) return index;
  ReportUsageError(context, "unknown format '" + *name + "'");
  return std::nullopt;
}

std::optional<Diagnostics> ParseDiagnostics(Context& context, const ParsedArgs& parsed) {
  const auto format = ParseFormat(context, parsed);
  // ParseFormat has already reported the problem, so a second message would repeat it.
  if (!format) return std::nullopt;
  // Standard input can be read once: a second "-" would read nothing.
  if (std::count(parsed.positionals.begin(), parsed.positionals.end(), "-") > 1) {
    ReportUsageError(context, "standard input ('-') given more than once");
    return std::nullopt;
  }
  // The index is cast as it is, so the declared values must stand in the order of
  // DiagnosticFormat's enumerators.
  return Diagnostics(context.out, static_cast<DiagnosticFormat>(*format), parsed.Has("quiet"), parsed.Has("strict"));
}

int ReportUsageError(Context& context, std::string_view problem) {
  const std::string synopsis = context.command != nullptr ? Synopsis(*context.command) : ToolSynopsis();
  WriteToolMessage(context.err, [&](Output& out) { out << problem << " (usage: " << synopsis << ')'; });
  return kExitFailure;
}

int ReportLoadFailure(Context& context, std::string_view path, talvane::LoadStatus status) {
  WriteToolMessage(context.err, [&](Output& out) {
    WriteFileName(out << "cannot load '", path);
    out << "': " << DescribeLoadStatus(status);
  });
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
    WriteToolMessage(err, "out of memory");
    status = kExitFailure;
  }
  // Comes after the command has run, so a failed write overrides even a successful status.
  if (!out.Flush()) {
    WriteToolMessage(err, "cannot write the output");
    status = kExitFailure;
  }
  err.Flush();
  return status;
}

}  // namespace talvane_cli
