// What `talvane --help` and `talvane CMD --help` print: the commands of the
// table (cli/command_table.h) as plain text, wrapped to 80 columns. The man
// page (cli/man_page.h) renders the same declarations as roff.
#pragma once

#include <string_view>

#include "cli/command.h"
#include "report/output.h"

namespace talvane_cli {

// `talvane --help`: every command, then the tool's own options.
void WriteHelp(Output& out, std::string_view version);

// `talvane CMD --help`: that command only, as --help shows it, and how
// arguments are read.
void WriteCommandHelp(Output& out, const Command& command);

}  // namespace talvane_cli
