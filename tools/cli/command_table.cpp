/*
 * Finds a command by exact match over kCommands and builds the usage texts from the declarations,
 * as a new string on each call.
 */
#include "cli/command_table.h"

namespace talvane_cli {

const Command* FindCommand(std::string_view name) noexcept {
  for (const Command* command : kCommands) {
    if (command->name == name) return command;
  }
  return nullptr;
}

std::string Synopsis(const Command& command) {
  std::string synopsis = "talvane ";
  synopsis.append(command.name);
  for (const Positional& positional : command.positionals) {
    // The bracket closes before the dots, so an optional positional that repeats reads "
    // [NAME]...".
    synopsis.append(positional.optional ? " [" : " ");
    synopsis.append(positional.synopsis());
    if (positional.optional) synopsis += ']';
    if (positional.repeats) synopsis.append("...");
  }
  for (const Option& option : command.options) {
    synopsis.append(" [");
    // Only one spelling is shown: alias 'o' with value "OUT" gives " [-o OUT]", a flag without
    // alias " [--strict]".
    if (option.alias != '\0') {
      synopsis += '-';
      synopsis += option.alias;
    } else {
      synopsis.append("--").append(option.name);
    }
    if (option.takes_value()) synopsis.append(" ").append(option.value);
    synopsis += ']';
  }
  return synopsis;
}

std::string ToolSynopsis() {
  std::string synopsis = "talvane ";
  for (const Command* command : kCommands) {
    if (command != kCommands.front()) synopsis += '|';
    synopsis.append(command->name);
  }
  synopsis.append(" FILE ..., or talvane --").append(kHelpOption.option.name);
  return synopsis;
}

std::string OptionLabel(const Option& option) {
  std::string label;
  // Appends to label, and adds nothing for a flag. It runs after the alias and again after the
  // name, so both spellings show the value.
  const auto value = [&] {
    if (option.takes_value()) label.append(" ").append(option.value);
  };
  if (option.alias != '\0') {
    label += '-';
    label += option.alias;
    value();
    label.append(", ");
  }
  label.append("--").append(option.name);
  value();
  return label;
}

}  // namespace talvane_cli
