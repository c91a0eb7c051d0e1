// The status of every translation as one HTML page, for the people who
// run a translation: a bar per language, and each language's problems
// with their file and line. The page stands alone: its style is inside
// it, it has no script, and it names nothing outside itself, so that it
// reads the same from a CI artifact, a mail or a disk without a network.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "report/diagnostics.h"
#include "report/output.h"
#include "report/progress.h"

namespace talvane_cli {

struct LanguageStatus {
  LanguageProgress progress;
  std::vector<Finding> findings;  // compare's, in the order it reports them
};

void WriteStatusPage(Output& out, std::string_view base, std::span<const LanguageStatus> languages);

}  // namespace talvane_cli
