// The talvane command: what the library makes of a resource file.
//
//   talvane get|dump|check|compare|status|export|import|pseudo ARGUMENTS...
//   talvane [COMMAND] --help
//   talvane --version
//
// Each command is declared in its file under commands/ and listed in
// cli/command_table.h; RunTool finds it by its name, parses its arguments
// by that declaration and runs it.
//
// Every command reads the file with the library's own loader and table;
// the tool has no reader of the format of its own.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "report/output.h"

namespace talvane_cli {

// Runs one command line (without the program name) and returns the exit
// status. `files` is the file system the loader reads through; `in`, when
// given, what a FILE of "-" reads.
int RunTool(const std::vector<std::string>& args, Output& out, Output& err, talvane::FileLayer& files,
            std::FILE* in = nullptr);

}  // namespace talvane_cli
