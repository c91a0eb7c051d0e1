// What a command of the tool declares about itself, once: its name, its
// arguments, each option with its help, what it does, its exit statuses,
// the examples of the man page and the function that runs it. Each
// command's file under commands/ defines one Command; cli/command_table.h
// lists them. The parser (cli/command_line.h), the dispatch (cli/tool.cpp),
// `--help` (cli/help_text.h) and the man page (cli/man_page.h) all read that
// declaration, so the synopsis, the options a command accepts and the
// options its help lists cannot disagree.
//
// Texts are one paragraph each, without line breaks: --help wraps them to
// 80 columns, the man page leaves that to the reader's pager.
#pragma once

#include <span>
#include <string_view>

namespace talvane_cli {

struct Context;
struct ParsedArgs;

// An option: "--name", and "-a" too when it has an alias.
struct Option {
  std::string_view name{};  // without the leading "--"
  char alias = '\0';        // 'o': "-o" is the same option; '\0': none
  // What follows the option, as the help names it ("TEXT", "OUT"); words
  // joined by '|' ("text|tsv|json") are the values it takes. Empty: a flag,
  // which takes no value.
  std::string_view value{};
  std::string_view help{};

  bool takes_value() const noexcept { return !value.empty(); }
};

// An argument that is not an option, in the order they come.
struct Positional {
  std::string_view name{};   // for "missing FILE"
  std::string_view shown{};  // for the synopsis, when it differs from the name ("FILE.po|FILE.xlf")
  bool optional = false;     // [TRANSLATION]; only the last ones may be
  bool repeats = false;      // FILE...: the last may come any number of times (once at least)

  std::string_view synopsis() const noexcept { return shown.empty() ? name : shown; }
};

// An example of the man page: a command line and what it does.
struct Example {
  std::string_view line{};
  std::string_view text{};
};

struct Command {
  std::string_view name{};  // "get", as given after "talvane"
  std::span<const Positional> positionals{};
  std::span<const Option> options{};  // in the order the synopsis and the help show them
  std::string_view description{};
  std::string_view exit_status{};
  std::span<const Example> examples{};  // on examples/resources.txt and files like it
  // Runs the command on its parsed arguments (every option known, the
  // positionals as many as declared) and returns the exit status.
  int (*run)(Context& context, const ParsedArgs& args) = nullptr;

  // The option of that name, or null.
  const Option* FindOption(std::string_view option_name) const noexcept {
    for (const Option& option : options) {
      if (option.name == option_name) return &option;
    }
    return nullptr;
  }
};

}  // namespace talvane_cli
