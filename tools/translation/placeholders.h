// printf-style placeholders in a text, and how a translation's differ from
// its base's: a host formats the translated text with the base's values,
// so a placeholder that is missing, extra, of another kind or in another
// place makes it print garbage or crash.
//
// A placeholder is %[N$][flags][width][.precision][length]conversion, as C
// has it: %% is text, and a % followed by anything else is text too. The
// value it takes is the Nth (N$, positional) or the next in turn; a width
// or precision of * takes an int of its own. Two placeholders are of one
// kind when the host must pass the same type: %d and %i are one kind (int),
// so are %o %u %x %X (unsigned), and %e %f %g %a in either case (double);
// a length (%ld, %hhu) is part of the kind. %S and %C (a wide string and
// character) are kinds of their own: no host passes one for a %s. Flags,
// width and precision change only the look.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "report/diagnostic_codes.h"
#include "report/output.h"

namespace talvane_cli {

struct Placeholder {
  std::size_t offset = 0;     // of its "%" in the text
  std::string_view spelling;  // "%-5s"; for a "*", the placeholder it belongs to
  char kind = 0;              // 'd' int, 'u' unsigned, 'f' double, 'c', 's', 'p', 'n', 'C', 'S'
  std::string_view length;    // "", "l", "ll", "h", "hh", "L", "j", "z", "t"
  bool positional = false;
};

// The values that a text's placeholders take, by position: each value
// that some placeholder takes, in the order of the positions (1 is the
// first value), once. A position that no placeholder takes is not listed,
// so a text costs in the placeholders it has, whatever their numbers.
struct PlaceholderValue {
  std::size_t position = 0;  // 1-based
  Placeholder placeholder;   // the first that takes it
};
struct PlaceholderValues {
  std::vector<PlaceholderValue> values;  // by position
  // The first placeholder (a "*" counts) whose form, numbered or not,
  // differs from the text's first one: C leaves a text that mixes them
  // undefined. Null when the text does not mix.
  std::optional<Placeholder> mixed;
};
PlaceholderValues ValuesOf(std::string_view text);

// One way a translation's placeholders differ from the base's.
struct PlaceholderProblem {
  // kPlaceholderMissing, kPlaceholderExtra, kPlaceholderKind,
  // kPlaceholderOrder, kPlaceholderMixed (the translation numbers some
  // placeholders and not others; `translation` is the first of the other
  // form than its first)
  Code code = Code::kPlaceholderMissing;
  bool at_placeholder = false;  // false: no placeholder of the translation is at fault (one is missing)
  std::size_t offset = 0;       // in the translation's text, when at_placeholder
  std::size_t value = 0;        // 1-based
  Placeholder base;             // the base's, for missing, kind and order
  Placeholder translation;      // the translation's, for extra, kind and order
};

std::vector<PlaceholderProblem> ComparePlaceholders(std::string_view base, std::string_view translation);

// The message for `problem`, without its position.
void WritePlaceholderProblem(Output& out, const PlaceholderProblem& problem);

}  // namespace talvane_cli
