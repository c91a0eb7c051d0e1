// The talvane command: what the library makes of a resource file.
//
//   talvane get FILE SECTION ID [--default TEXT] [--capacity N]
//   talvane dump FILE [--format text|tsv|json]
//   talvane check FILE... [--strict] [--quiet] [--format text|json]
//   talvane compare BASE TRANSLATION... [--strict] [--quiet] [--format text|json]
//   talvane export BASE [TRANSLATION] [-o OUT] [--format po|xliff] [--language LL]
//                  [--source-language LL] [--previous OLD_BASE] [--encoding ENC]
//   talvane import BASE FILE.po|FILE.xlf [-o OUT] [--fuzzy] [--untranslated base|omit] [--encoding ENC]
//
// help_text.cpp describes each for --help and the man page; each command
// is in its file in commands/.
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
