// printf-style placeholders in a text, and how a translation's differ from
// its base's: a host formats the translated text with the base's values,
// so a placeholder that is missing, extra, of another kind or in another
// place makes it print garbage or crash.
//
// A placeholder is %[N$][flags][width][.precision][length]conversion, as C
// has it; %% prints a percent sign. The value it takes is the Nth (N$,
// positional) or the next in turn; a width or precision of * takes an int
// of its own. Two placeholders are of one kind when the host must pass the
// same type: %d and %i are one kind (int), so are %o %u %x %X (unsigned),
// and %e %f %g %a in either case (double); a length (%ld, %hhu) is part of
// the kind, where it tells the type. Flags, width and precision change
// only the look.
//
// Which directives there are is the runtime's to say, and a host's
// runtime is one of two dialects. Microsoft's (the Universal CRT, whose
// narrow printf a Windows host calls) adds the lengths I64 (long long), I32
// (int), I (the size of a pointer) and w (wide, for %c and %s), reads %S
// and %C as a wide string and character, and %hs %hc as narrow ones; it
// has no ' flag, and it refuses %n unless the program allows it. A POSIX
// runtime has C99's directives, numbered values, the ' flag and %S %C
// (again wide). Both read numbered values (Microsoft's in its _p
// functions, such as _sprintf_p).
//
// A % that begins no directive the runtime knows (one at the end of the
// text, "%zé", "%!") is broken: glibc prints it as it is, Microsoft's
// runtime stops the program. That matters only in a text that a host
// formats, which a text shows by having a directive (a placeholder, or %%,
// which nobody writes for a text that is not formatted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "report/diagnostic_codes.h"
#include "report/output.h"

namespace talvane_cli {

enum class PrintfDialect { kMsvc, kPosix };

struct Placeholder {
  std::size_t offset = 0;     // of its "%" in the text
  std::string_view spelling;  // "%-5s"; for a "*", the placeholder it belongs to
  char kind = 0;              // 'd' int, 'u' unsigned, 'f' double, 'c', 's', 'p', 'n'
  // The length that tells the type, in one spelling for each type: "",
  // "l", "ll", "h", "hh", "L", "j", "z", "t", and Microsoft's "I"; %I64d
  // has "ll" and %I32d "". Of a double, "" ("l" does nothing to it); of
  // %c and %s, "" for a char and "l" for a wide one (%S, %ws, %lc).
  std::string_view length;
  bool positional = false;
};

// A % that begins no directive the runtime knows.
struct BrokenDirective {
  enum class Why {
    kUnfinished,    // the text ends before its conversion: "%", "%-5"
    kNoConversion,  // the character after flags, width and length is none: "%zé", "%!"
    kRefused,       // Microsoft's %n
  };
  std::size_t offset = 0;      // of its "%"
  std::string_view spelling;   // from "%" to the character at fault (whole, if it is UTF-8), or to the end
  std::string_view character;  // the character at fault: "é", "!", "n"; empty when unfinished
  Why why = Why::kUnfinished;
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
  std::vector<BrokenDirective> broken;  // in text order
  bool format = false;                  // the text has a placeholder, or %%
};
PlaceholderValues ValuesOf(std::string_view text, PrintfDialect dialect = PrintfDialect::kMsvc);

// The same without the values (`broken` and `format` only), at a fraction
// of the cost, for a text that is only checked.
PlaceholderValues FormatOf(std::string_view text, PrintfDialect dialect);

// One way a translation's placeholders differ from the base's.
struct PlaceholderProblem {
  // kPlaceholderInvalid (a broken directive of the translation, where the
  // base is a format; `broken` says which), kPlaceholderMissing,
  // kPlaceholderExtra, kPlaceholderKind, kPlaceholderOrder,
  // kPlaceholderMixed (the translation numbers some placeholders and not
  // others; `translation` is the first of the other form than its first)
  Code code = Code::kPlaceholderMissing;
  bool at_placeholder = false;  // false: no placeholder of the translation is at fault (one is missing)
  std::size_t offset = 0;       // in the translation's text, when at_placeholder
  std::size_t value = 0;        // 1-based
  Placeholder base;             // the base's, for missing, kind and order
  Placeholder translation;      // the translation's, for extra, kind and order
  BrokenDirective broken;       // for invalid
};

// The translation's broken directives first (when the base is a format),
// then how its values differ from the base's.
std::vector<PlaceholderProblem> ComparePlaceholders(std::string_view base, std::string_view translation,
                                                    PrintfDialect dialect = PrintfDialect::kMsvc);

// The message for `problem`, without its position.
void WritePlaceholderProblem(Output& out, const PlaceholderProblem& problem);

// The message for a broken directive, of a translation or a base.
void WriteBrokenDirective(Output& out, const BrokenDirective& broken);

}  // namespace talvane_cli
