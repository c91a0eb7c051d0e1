// talvane.1, the man page, rendered as roff from the command table
// (cli/command_table.h), the source of --help too, so that the two never
// disagree. cli/man_page_main.cpp writes it at build time.
//
// The page has the sections a reader of man pages looks for: NAME,
// SYNOPSIS, DESCRIPTION (one subsection a command, with its options),
// OPTIONS (the tool's own), EXAMPLES, EXIT STATUS and SEE ALSO.
#pragma once

#include <string_view>

#include "report/output.h"

namespace talvane_cli {

// `format_guide` is where the format guide (docs/format.md) is installed,
// for SEE ALSO to name.
void WriteManPage(Output& out, std::string_view version, std::string_view format_guide);

}  // namespace talvane_cli
