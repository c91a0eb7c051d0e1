// compare's work, for status too: a base and its resource-file
// translations loaded as the library loads them, every finding reported,
// and how far each translation is (report/progress.h).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "report/diagnostics.h"
#include "report/progress.h"
#include "resource/file_source.h"
#include "translation/placeholders.h"
#include "translation/text_limits.h"

namespace talvane_cli {

// A translation to compare: its path, and its place among the caller's.
struct CompareTarget {
  std::size_t index = 0;
  std::string_view path;
};

// After one translation is compared: its place, its name, and its counts
// (the findings' too, taken before the summary counts anew).
using CompareDone = std::function<void(std::size_t index, std::string_view name, const Progress& progress)>;

// Loads `base`, then compares each of `translations` with it, reporting
// into `diagnostics` (whose JSON names the translation). Returns compare's
// exit status: 0, 1 when a translation failed (errors or warnings, or
// notes when strict) or the base has broken printf directives (warned
// about before the first translation, with no translation named, and a
// summary of the base's own), 2 when a file could not be loaded. Once the
// base is loaded and readable (not UTF-16), sets *base_name to its name as
// shown, before any `done`.
int CompareResourceFiles(Context& context, FileSource& base, std::span<const CompareTarget> translations,
                         Diagnostics& diagnostics, const TextLimits& limits, PrintfDialect dialect,
                         const CompareDone& done, std::optional<std::string>* base_name);

// The language a translation's file name names: "de" for de.txt,
// app.de.po and app_de.po, "pt_BR" for pt_BR.xlf; else the name without
// its folders and extension.
std::string LanguageOfTranslation(std::string_view file);

// --max-bytes and --max-growth, as compare and status take them; nothing
// after a usage error reported.
std::optional<TextLimits> ParseTextLimits(Context& context, const ParsedArgs& parsed);

// --printf msvc|posix (msvc when not given), as compare and status take
// it from their own option; nothing after a usage error reported.
std::optional<PrintfDialect> ParsePrintfDialect(Context& context, const ParsedArgs& parsed);

}  // namespace talvane_cli
