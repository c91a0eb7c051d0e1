// The table of the tool's commands, and what the tool says of itself.
//
// Each command is declared once, in its own file under commands/ (the
// Command that get.cpp defines as kGetCommand, and so on); this table lists
// them in the order that --help and the man page show them, and the
// dispatch finds a command here by its name. Adding a command is a line
// here and its file (in tools/CMakeLists.txt's sources too).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace talvane_cli {

extern const Command kGetCommand;
extern const Command kDumpCommand;
extern const Command kCheckCommand;
extern const Command kCompareCommand;
extern const Command kExportCommand;
extern const Command kImportCommand;
extern const Command kStatusCommand;
extern const Command kPseudoCommand;

inline constexpr std::array<const Command*, 8> kCommands{&kGetCommand,     &kDumpCommand,   &kCheckCommand,
                                                         &kCompareCommand, &kStatusCommand, &kExportCommand,
                                                         &kImportCommand,  &kPseudoCommand};

// The command of that name, or null.
const Command* FindCommand(std::string_view name) noexcept;

// The tool's own options, given in place of a command ("talvane --help").
struct ToolOption {
  Option option;
  std::string_view brief;  // what --help's list of commands says of it
};
inline constexpr ToolOption kHelpOption{
    {.name = "help", .alias = 'h', .help = "prints a summary of the commands and their options."}, "this text"};
inline constexpr ToolOption kVersionOption{{.name = "version", .help = "prints the version."}, "the version"};
inline constexpr std::array<const ToolOption*, 2> kToolOptions{&kHelpOption, &kVersionOption};

// What the tool is, in a line (the help's first line, the man page's NAME),
// and how its arguments are read (the help's last paragraph).
inline constexpr std::string_view kToolSummary = "what the Talvane library reads from a resource file";
inline constexpr std::string_view kArgumentsNote =
    "Options may come before or after the other arguments; after \"--\" every argument is taken as it is (for a "
    "SECTION that begins with \"--\" or is \"-h\"). A usage error exits with status 2.";

// "talvane get FILE SECTION ID [--default TEXT] [--capacity N]": the
// positionals, then each option by its alias where it has one.
std::string Synopsis(const Command& command);

// "talvane get|dump|... FILE ..., or talvane --help", for a usage error
// before a command is known.
std::string ToolSynopsis();

// "-o OUT, --output OUT", "--strict": an option as the help lists it.
std::string OptionLabel(const Option& option);

}  // namespace talvane_cli
