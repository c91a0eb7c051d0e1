// Command-line arguments: positionals and --options, in any order.
//
// An option is "--name", "--name VALUE" or "--name=VALUE"; anything else,
// "-1" and "-x" included, is a positional. "--" ends the options, so that
// a section named "--x" can still be given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvane_cli {

struct KnownOption {
  std::string_view name;  // without the leading "--"
  bool takes_value = false;
};

struct ParsedArgs {
  std::vector<std::string> positionals;
  std::vector<std::pair<std::string, std::string>> options;  // in the order given

  bool Has(std::string_view name) const;
  // The value given last for `name`, or nothing.
  std::optional<std::string> Value(std::string_view name) const;
};

// Fills *parsed; on a usage error returns its description ("unknown option
// '--x'") and leaves *parsed partly filled.
std::optional<std::string> ParseArgs(const std::vector<std::string>& args, std::span<const KnownOption> known,
                                     ParsedArgs* parsed);

// A plain unsigned decimal number, 0 to 4294967295: digits only.
std::optional<std::uint32_t> ParseUint32(std::string_view text);

}  // namespace talvane_cli
