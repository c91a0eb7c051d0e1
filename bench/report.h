// What talvane_bench prints (Markdown tables, the goals with the ratios of
// this run) and writes (CSV for the plot script).
#pragma once

#include <string>

#include "options.h"
#include "results.h"

namespace talvane_bench {

void PrintTables(const Options& o, const Results& results);
void PrintGoals(const Options& o, const Results& results);
void WriteCsv(const std::string& path, const Results& results);

// The variants that are hostile shapes, and the ordinary file they are
// held against: the LF file of the run's size nearest to --shape-entries.
bool IsHostileVariant(const std::string& variant);
std::uint64_t ReferenceEntries(const Options& o);

}  // namespace talvane_bench
