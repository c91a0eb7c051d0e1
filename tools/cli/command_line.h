// Command-line arguments: positionals and options, in any order, read by
// the command's declaration (cli/command.h).
//
// An option is "--name", "--name VALUE" or "--name=VALUE", or its alias
// "-a" or "-a VALUE" when the command declares one; anything else, "-1"
// and "-x" included, is a positional, so that an id or a section may start
// with '-'. "--" ends the options, so that a section named "--x" can still
// be given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace talvane_cli {

struct ParsedArgs {
  std::vector<std::string> positionals;
  std::vector<std::pair<std::string, std::string>> options;  // by their names, in the order given

  bool Has(std::string_view name) const;
  // The value given last for `name`, or nothing.
  std::optional<std::string> Value(std::string_view name) const;
};

// Fills *parsed by `command`'s options, then checks that the positionals
// are as many as it declares. On a usage error returns its description
// ("unknown option '--x'", "missing ID") and leaves *parsed partly filled.
std::optional<std::string> ParseArgs(const std::vector<std::string>& args, const Command& command, ParsedArgs* parsed);

// Whether `flag` is among `args` (as --name or its alias) before any "--".
bool IsGiven(const std::vector<std::string>& args, const Option& flag);

// The index of `given` among the values that `option` takes ("text|json"),
// or nothing.
std::optional<std::size_t> ChoiceOf(const Option& option, std::string_view given);

// A plain unsigned decimal number, 0 to 4294967295: digits only.
std::optional<std::uint32_t> ParseUint32(std::string_view text);

}  // namespace talvane_cli
