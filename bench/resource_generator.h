// A seeded generator of realistic resource files, for the benchmarks.
//
// The files look like the ones hosts ship: a few remark lines on top, then
// sections of 50 to 500 entries under mixed-case names, ids mostly in
// sequence with gaps (a few sections scatter theirs), values of 5 to 80
// bytes of words and punctuation, remark lines here and there, and some
// sections opened a second time with a few ids they already hold (the
// first text stays) and some new ones. The same seed gives the same file on
// every machine; the LF and CRLF variants differ only in their line ends.
//
// Besides that ordinary layout the generator makes the id shapes that
// other resource files have, each in sections of its own sizes:
//   wide gaps:   runs with gaps of 2 to 50 (6% of ids) and of 100 to 1000
//                (1%), sections of 50 to 500 entries;
//   scattered:   every section's ids drawn from the whole 32-bit range, in
//                no order;
//   mixed sizes: ordinary runs in sections of 1 to 5,000 entries, small
//                ones the most common (sizes spread evenly on a log scale);
//   one per section, three per section: ordinary ids and texts, sections
//                of exactly that many entries, none opened twice (a
//                section's own cost shows);
//   scattered 500: scattered ids, 500 to a section;
//   short lines: sections of 20, ids 1 to 20, texts of 20 to 24 bytes (the
//                table's few bytes an entry weigh most against the file);
//   short texts: ordinary sections and ids, texts of 16 bytes (written
//                CR LF by the benchmark).
//
// Values never begin or end with a space and never hold ";" or "#", and no
// line starts with white space, so that INI parsers that trim values or
// know inline comments read exactly the same texts as Talvane does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvane_bench {

enum class IdShape {
  kOrdinary,
  kWideGaps,
  kScattered,
  kMixedSizes,
  kOnePerSection,
  kThreePerSection,
  kScattered500,
  kShortLines,
  kShortTexts,
};

// "ordinary", "wide-gaps", "scattered", "mixed-sizes", "one-per-section", ...
const char* IdShapeName(IdShape shape);

struct GeneratorOptions {
  std::uint64_t entries = 1000;  // entry lines to write, duplicates included
  std::uint64_t seed = 1;
  bool crlf = false;
  IdShape shape = IdShape::kOrdinary;
};

// What a generated file holds, for making lookups that hit and miss.
struct GeneratedSection {
  std::string name;                // as in its first header
  std::vector<std::uint32_t> ids;  // every id present once, ascending
};

struct GeneratedFile {
  std::uint64_t entry_lines = 0;  // entry lines written
  std::uint64_t unique_entries = 0;
  std::uint64_t bytes = 0;
  std::vector<GeneratedSection> sections;
};

// Writes the file at `path` (replacing it) and describes it in *manifest.
// Returns false when the file cannot be written.
bool GenerateResourceFile(const std::string& path, const GeneratorOptions& options, GeneratedFile* manifest);

}  // namespace talvane_bench
