// The talvane command: what the library makes of a resource file.
//
//   talvane get FILE SECTION ID [--default TEXT] [--capacity N]
//   talvane dump FILE [--format text|tsv|json]
//   talvane check FILE [--strict] [--quiet]
//
// Every command reads the file with the library's own loader and table;
// the tool has no reader of the format of its own.
#pragma once

#include <string>
#include <vector>

#include "loader/file_layer.h"
#include "output.h"

namespace talvane_cli {

// Runs one command line (without the program name) and returns the exit
// status. `files` is the file system the loader reads through.
int RunTool(const std::vector<std::string>& args, Output& out, Output& err, talvane::FileLayer& files);

}  // namespace talvane_cli
