// What `talvane --help` prints and what `man talvane` shows, from one
// source: the commands' synopses, descriptions, options and exit statuses
// below are written once and rendered both ways (the man page by
// man_page_main.cpp).
#pragma once

#include <span>
#include <string_view>

#include "report/output.h"

namespace talvane_cli {

// The one-line synopsis of each command, for --help, the man page and
// usage errors.
inline constexpr std::string_view kGetSynopsis = "talvane get FILE SECTION ID [--default TEXT] [--capacity N]";
inline constexpr std::string_view kDumpSynopsis = "talvane dump FILE [--format text|tsv|json]";
inline constexpr std::string_view kCheckSynopsis = "talvane check FILE... [--strict] [--quiet] [--format text|json]";
inline constexpr std::string_view kCompareSynopsis =
    "talvane compare BASE TRANSLATION... [--strict] [--quiet] [--format text|json] [--printf msvc|posix]";
inline constexpr std::string_view kExportSynopsis =
    "talvane export BASE [TRANSLATION] [-o OUT] [--format po|xliff] [--language LL] [--source-language LL] "
    "[--previous OLD_BASE] [--encoding ENC]";
inline constexpr std::string_view kImportSynopsis =
    "talvane import BASE FILE.po|FILE.xlf [-o OUT] [--fuzzy] [--untranslated base|omit] [--encoding ENC]";
inline constexpr std::string_view kToolSynopsis =
    "talvane get|dump|check|compare|export|import FILE ..., or talvane --help";

struct OptionHelp {
  std::string_view option;  // "--default TEXT"
  std::string_view text;
};

struct CommandHelp {
  std::string_view synopsis;
  std::string_view text;  // one paragraph; rendering wraps it
  std::span<const OptionHelp> options;
  std::string_view exit_status;
};

// Every command, in the order the help lists them.
std::span<const CommandHelp> Commands() noexcept;

// `talvane --help`: plain text, wrapped to 80 columns.
void WriteHelp(Output& out, std::string_view version);

// What the tool is, in a line (the help's first line, the man page's NAME),
// and how its arguments are read (the help's last paragraph).
std::string_view ToolSummary() noexcept;
std::string_view ArgumentsNote() noexcept;

}  // namespace talvane_cli
