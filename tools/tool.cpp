/*
 * Runs one command line of the tool from its arguments to its exit status. RunTool bundles the two
 * outputs and the file layer into a Context, and Dispatch answers help and version itself or hands
 * the remaining arguments to the command's function. The status comes back the same way, but
 * running out of memory or failing to write the output replaces it. The two Report functions print
 * one line to the error output and return the failure status, so a caller can return their result
 * directly.
 */
#include "tool.h"

#include <new>

#include "commands.h"

#ifndef TALVANE_VERSION_TEXT
#error "TALVANE_VERSION_TEXT comes from the CMake project version"
#endif

namespace talvane_cli {
namespace {

// TALVANE_VERSION_TEXT has to be a string literal, since it is joined to its neighbours at compile
// time. The exit statuses and options listed here must be kept in step with the commands.
constexpr std::string_view kHelp =
    "talvane " TALVANE_VERSION_TEXT ": what the Talvane library reads from a resource file\n"
    "\n"
    "Usage:\n"
    "  talvane get FILE SECTION ID [--default TEXT] [--capacity N]\n"
    "      Print the text that GetResourceString gives for SECTION and ID, and a\n"
    "      newline. --default TEXT: what a missing entry gives (printed, then exit 1);\n"
    "      --capacity N: the host's buffer size in bytes, terminator included, so at\n"
    "      most N-1 bytes are printed (no limit without it).\n"
    "      Exit status: 0 found, 1 not found, 2 the file could not be loaded.\n"
    "\n"
    "  talvane dump FILE [--format text|tsv|json]\n"
    "      List every entry of the table in file order: its line, the section as\n"
    "      written, the id and the text. Control bytes, backslashes and bytes of\n"
    "      0x80 and above are escaped (\\xHH; \\u00HH in JSON, whose output is ASCII).\n"
    "      Exit status: 0, or 2 when the file could not be loaded.\n"
    "\n"
    "  talvane check FILE [--strict] [--quiet]\n"
    "      Report, as FILE:LINE:COLUMN: warning: ..., every line that is ignored or\n"
    "      read in a way its author probably did not mean, and end with a summary.\n"
    "      --strict: notes fail the check too; --quiet: print only the summary.\n"
    "      Exit status: 0 no warnings, 1 warnings (or notes with --strict), 2 the\n"
    "      file could not be loaded.\n"
    "\n"
    "  talvane --help      this text\n"
    "  talvane --version   the version\n"
    "\n"
    "Options may come before or after the other arguments; after \"--\" every\n"
    "argument is taken as it is (for a SECTION that begins with \"--\" or is \"-h\").\n"
    "A usage error exits with status 2.\n";

constexpr std::string_view kToolSynopsis = "talvane get|dump|check FILE ..., or talvane --help";

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // In "get FILE -- -h 1" the scan ends at "--", so "-h" stays a section name.
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

int Dispatch(Context& context, const std::vector<std::string>& args) {
  if (args.empty()) return ReportUsageError(context, "no command given", kToolSynopsis);
  const std::string& command = args[0];
  // Only the first argument counts here, and it goes before help: "--version --help" prints the
  // version.
  if (command == "--version") {
    context.out << "talvane " TALVANE_VERSION_TEXT "\n";
    return kExitOk;
  }
  // Asked before the command is looked up, so an unknown command with --help still gets the help
  // text and kExitOk.
  if (AsksForHelp(args)) {
    context.out << kHelp;
    return kExitOk;
  }
  // The commands get their arguments without their own name.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "get") return RunGet(context, rest);
  if (command == "dump") return RunDump(context, rest);
  if (command == "check") return RunCheck(context, rest);
  return ReportUsageError(context, "unknown command '" + command + "'", kToolSynopsis);
}

}  // namespace

int ReportUsageError(Context& context, std::string_view problem, std::string_view synopsis) {
  context.err << "talvane: " << problem << " (usage: " << synopsis << ")\n";
  return kExitFailure;
}

int ReportLoadFailure(Context& context, std::string_view path, talvane::LoadStatus status) {
  context.err << "talvane: cannot load '" << path << "': " << talvane::DescribeLoadStatus(status) << '\n';
  return kExitFailure;
}

int RunTool(const std::vector<std::string>& args, Output& out, Output& err, talvane::FileLayer& files) {
  Context context{out, err, files};
  int status;
  try {
    status = Dispatch(context, args);
  } catch (const std::bad_alloc&) {
    // Outside a load (a load says which file it was): the arguments, the output.
    out.Flush();
    err << "talvane: out of memory\n";
    status = kExitFailure;
  }
  // Checked after every command, because a write may fail only now, such as on a full disk; a
  // command that succeeded must then not report success.
  if (!out.Flush()) {
    err << "talvane: cannot write the output\n";
    status = kExitFailure;
  }
  err.Flush();
  return status;
}

}  // namespace talvane_cli
