// What the commands of the talvane tool share: the context they run in,
// their exit statuses, and the parts of their arguments' reading that
// several have in common. Each command is declared in its own file
// (cli/command.h says what a declaration holds) and listed in
// cli/command_table.h.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_table.h"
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
  std::FILE* in = nullptr;           // standard input, for a FILE given as "-"; null: none
  const Command* command = nullptr;  // the command that runs, whose synopsis a usage error shows
};

// The index among the values that the command's --format takes of the one
// given (0 without one), or nothing after a usage error reported.
std::optional<std::size_t> ParseFormat(Context& context, const ParsedArgs& parsed);

// What check's and compare's options (--strict, --quiet, --format
// text|json) ask of their diagnostics; nothing after a usage error
// reported.
std::optional<Diagnostics> ParseDiagnostics(Context& context, const ParsedArgs& parsed);

// "talvane: missing ID (usage: SYNOPSIS)" on stderr, one line, with the
// synopsis of the command that runs (of the tool before one does); returns
// kExitFailure.
int ReportUsageError(Context& context, std::string_view problem);

// "talvane: cannot load 'FILE': no such file" on stderr; returns kExitFailure.
int ReportLoadFailure(Context& context, std::string_view path, talvane::LoadStatus status);

}  // namespace talvane_cli
