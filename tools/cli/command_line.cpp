#include "cli/command_line.h"

#include <algorithm>

namespace talvane_cli {

bool ParsedArgs::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> ParsedArgs::Value(std::string_view name) const {
  // The last one given counts.
  const auto it =
      std::find_if(options.rbegin(), options.rend(), [&](const auto& option) { return option.first == name; });
  if (it == options.rend()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ParseArgs(const std::vector<std::string>& args, std::span<const KnownOption> known,
                                     ParsedArgs* parsed) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options are "--name" only: "-1" is an id, "-x" a section.
    if (options_ended || arg.size() < 2 || arg[0] != '-' || arg[1] != '-') {
      parsed->positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const auto option = std::find_if(known.begin(), known.end(), [&](const KnownOption& o) { return o.name == name; });
    if (option == known.end()) return "unknown option '--" + name + "'";
    if (!option->takes_value) {
      if (equals != std::string::npos) return "option '--" + name + "' takes no value";
      parsed->options.emplace_back(name, std::string());
    } else if (equals != std::string::npos) {
      parsed->options.emplace_back(name, arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      parsed->options.emplace_back(name, args[++i]);
    } else {
      return "option '--" + name + "' needs a value";
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ParseUint32(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace talvane_cli
