/*
 * Sorts a command line into positionals and named options by a command's declaration. ParseArgs
 * walks the arguments once and stores each option under its long name, so Has and Value need only
 * that spelling whichever was typed. IsGiven scans the raw arguments and needs no command, so it
 * can run before ParseArgs. Problems come back as text or as nothing, and printing is left to the
 * caller.
 */
#include "cli/command_line.h"

#include <algorithm>

namespace talvane_cli {
namespace {

// The option whose alias `arg` is ("-o"), or null.
const Option* AliasOf(std::string_view arg, std::span<const Option> options) {
  // Exactly two bytes: "-oOUT" and "-o=OUT" match no alias and so become positionals.
  if (arg.size() != 2 || arg[0] != '-' || arg[1] == '-') return nullptr;
  const auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.alias == arg[1]; });
  return option == options.end() ? nullptr : &*option;
}

const Option* Named(std::string_view name, std::span<const Option> options) {
  const auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
  return option == options.end() ? nullptr : &*option;
}

}  // namespace

bool ParsedArgs::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> ParsedArgs::Value(std::string_view name) const {
  // The last one given counts.
  const auto it =
      std::find_if(options.rbegin(), options.rend(), [&](const auto& option) { return option.first == name; });
  if (it == options.rend()) return std::nullopt;
  // A flag was stored with an empty string, so a flag that was given yields "", not nothing.
  return it->second;
}

std::optional<std::string> ParseArgs(const std::vector<std::string>& args, const Command& command, ParsedArgs* parsed) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options are "--name", or an alias the command declares: "-1" is an
    // id, "-x" a section.
    const bool long_form = arg.size() >= 2 && arg[0] == '-' && arg[1] == '-';
    const Option* option = long_form ? nullptr : AliasOf(arg, command.options);
    // Tested before "--" below, so a second "--" is kept as a positional.
    if (options_ended || (!long_form && option == nullptr)) {
      parsed->positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // The name it goes by in a usage error: "--output" for "-o" too.
    std::string_view name = option != nullptr ? option->name : std::string_view(arg).substr(2);
    std::optional<std::string_view> attached;  // "--name=VALUE"
    if (option == nullptr) {
      // The first '=' splits: "--default=a=b" has the value "a=b", and "--default=" an attached
      // empty one.
      if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
        attached = name.substr(equals + 1);
        name = name.substr(0, equals);
      }
      option = Named(name, command.options);
      if (option == nullptr) return "unknown option '--" + std::string(name) + "'";
    }
    if (!option->takes_value()) {
      if (attached) return "option '--" + std::string(name) + "' takes no value";
      parsed->options.emplace_back(name, std::string());
    } else if (attached) {
      parsed->options.emplace_back(name, *attached);
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like, "--" included; ++i keeps the loop
      // from reading it again.
      parsed->options.emplace_back(name, args[++i]);
    } else {
      return "option '--" + std::string(name) + "' needs a value";
    }
  }

  const std::span<const Positional> declared = command.positionals;
  const auto required = static_cast<std::size_t>(
      std::count_if(declared.begin(), declared.end(), [](const Positional& p) { return !p.optional; }));
  const std::size_t given = parsed->positionals.size();
  // Optional positionals stand last, so declared[given] is the first required one lacking: with
  // FILE SECTION ID and two given, declared[2] is ID.
  if (given < required) return "missing " + std::string(declared[given].name);
  const bool repeats = !declared.empty() && declared.back().repeats;
  if (given > declared.size() && !repeats) return "unexpected argument '" + parsed->positionals[declared.size()] + "'";
  return std::nullopt;
}

bool IsGiven(const std::vector<std::string>& args, const Option& flag) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg.starts_with("--") && std::string_view(arg).substr(2) == flag.name) return true;
    if (flag.alias != '\0' && arg.size() == 2 && arg[0] == '-' && arg[1] == flag.alias) return true;
  }
  return false;
}

std::optional<std::size_t> ChoiceOf(const Option& option, std::string_view given) {
  std::string_view values = option.value;
  for (std::size_t index = 0;; ++index) {
    const std::size_t bar = values.find('|');
    // For "tsv" in "text|tsv|json", "text" fails, five bytes are dropped and "tsv" matches at
    // index 1. In the last round bar is npos, and substr takes the whole rest.
    if (values.substr(0, bar) == given) return index;
    if (bar == std::string_view::npos) return std::nullopt;
    values.remove_prefix(bar + 1);
  }
}

std::optional<std::uint32_t> ParseUint32(std::string_view text) {
  // 4294967295 has ten digits, and ten digits cannot overflow the 64-bit sum. Longer input is
  // refused even when leading zeros make its value small.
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
