#include "resource_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

#include "line_output.h"
#include "random.h"

namespace talvane_bench {
namespace {

// The words are lower case and free of spaces, ";" and "#", which MakeValue and Remark rely on.
// Changing the list changes the files that a seed gives.
constexpr std::array<std::string_view, 48> kWords = {
    "open", "save",     "file",     "cancel",      "the",   "a",     "of",    "to",      "settings", "window",
    "is",   "not",      "found",    "please",      "wait",  "error", "print", "preview", "page",     "all",
    "new",  "document", "close",    "exit",        "are",   "you",   "sure",  "delete",  "selected", "items",
    "copy", "paste",    "network",  "unavailable", "retry", "later", "help",  "about",   "version",  "update",
    "user", "name",     "password", "remember",    "me",    "on",    "this",  "computer"};

// Plain ASCII letters only, because MakeSectionName changes their case through a single bit.
// Without digits in them, the number at the end of a name stays unmistakable.
constexpr std::array<std::string_view, 24> kNameParts = {
    "Main", "Menu", "Dialog", "Options", "Tool",  "Bar", "Status", "Message", "Error",  "Print",  "File",   "Edit",
    "View", "Help", "Window", "Button",  "Label", "Tip", "Wizard", "Page",    "Report", "Export", "Import", "Network"};

constexpr std::array<std::string_view, 6> kPunctuation = {".", "...", "!", "?", ":", ","};

// A text of 5 to 80 bytes, or of the shape's own length.
std::string MakeValue(Random& random, IdShape shape) {
  // The exact number of bytes the value will have. Short texts make no draw for it.
  const auto length = static_cast<std::size_t>(shape == IdShape::kShortLines   ? random.Between(20, 24)
                                               : shape == IdShape::kShortTexts ? 16
                                                                               : random.Between(5, 80));
  std::string value;
  while (value.size() < length) {
    if (!value.empty()) value += random.Percent(8) ? ", " : " ";
    std::string_view word = kWords[random.Index(kWords.size())];
    if (random.Percent(3)) word = random.Percent(50) ? "%s" : "%d";
    value.append(word);
    // The sizes are equal only after the first word, since later ones follow a separator. The test
    // on 'a' keeps "%s" and "%d" as they are; "open" becomes "Open".
    if (value.size() == word.size() && word[0] >= 'a' && random.Percent(70)) {
      value[0] = static_cast<char>(value[0] - ('a' - 'A'));
    }
  }
  // The cut can fall inside a word or just after a separator. With length 5, "open the" becomes
  // "open ", and the loop below turns that into "openx", so the length holds and no space is left
  // at the end.
  value.resize(length);
  while (value.back() == ' ' || value.back() == ',') value.back() = 'x';
  // Overwrites the last byte instead of adding one, again to keep the length.
  if (length > 8 && random.Percent(40)) value.back() = kPunctuation[random.Index(kPunctuation.size())][0];
  return value;
}

// Section names: two or three parts and a serial number, so every name is
// new, written CamelCase, UPPER or lower_case.
std::string MakeSectionName(Random& random, std::size_t serial) {
  // Below 70 is CamelCase, 70 to 84 lower_case and 85 to 99 UPPER_CASE.
  const unsigned style = static_cast<unsigned>(random.Between(0, 99));
  const auto parts = static_cast<int>(random.Between(2, 3));
  std::string name;
  for (int i = 0; i < parts; ++i) {
    std::string part(kNameParts[random.Index(kNameParts.size())]);
    if (style >= 70) {  // lower_case or UPPER_CASE; CamelCase otherwise
      // Bit 0x20 is the difference between the cases of an ASCII letter. The underscore is added
      // separately, as setting that bit would turn it into another character.
      for (char& c : part) c = static_cast<char>(style >= 85 ? c & ~0x20 : c | 0x20);
      if (i > 0) name += '_';
    }
    name += part;
  }
  // The serial makes names differ even when case is ignored, which reopening under a changed case
  // depends on.
  name += std::to_string(serial);
  return name;
}

std::string HeaderLine(const std::string& name) {
  std::string line = "[";
  line += name;
  line += ']';
  return line;
}

// Works on its own copy, so the manifest keeps the spelling of the first header. Digits and
// underscores fail the letter test and stay.
std::string FlipCase(Random& random, std::string name) {
  for (char& c : name) {
    if (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && random.Percent(50)) c = static_cast<char>(c ^ 0x20);
  }
  return name;
}

std::string Remark(Random& random) {
  std::string text = random.Percent(80) ? "; " : "# ";
  const auto words = random.Between(2, 8);
  for (std::uint64_t i = 0; i < words; ++i) {
    if (i != 0) text += ' ';
    text.append(kWords[random.Index(kWords.size())]);
  }
  return text;
}

// Ids spread over a wide range in steps of 100 to 5000.
std::vector<std::uint32_t> SpreadIds(Random& random, std::size_t count) {
  std::vector<std::uint32_t> ids;
  ids.reserve(count);
  std::uint32_t id = static_cast<std::uint32_t>(random.Between(1, 1000));
  for (std::size_t i = 0; i < count; ++i) {
    ids.push_back(id);
    // Steps of at least 100 keep the ids ascending and distinct. Even 5,000 entries stay near 25
    // million at most, far from overflowing 32 bits.
    id += static_cast<std::uint32_t>(random.Between(100, 5000));
  }
  return ids;
}

// Ids anywhere in the 32-bit range, in the order drawn.
std::vector<std::uint32_t> ScatteredIds(Random& random, std::size_t count) {
  std::vector<std::uint32_t> ids;
  ids.reserve(count);
  // The low half of each draw. The same id can come twice, which the manifest's clean-up takes
  // care of.
  for (std::size_t i = 0; i < count; ++i) ids.push_back(static_cast<std::uint32_t>(random.Next()));
  return ids;
}

// A run from a round base; `gap` gives the step after each id.
template <class Gap>
std::vector<std::uint32_t> RunOfIds(Random& random, std::size_t count, Gap gap) {
  // Base 1 is listed twice and so is drawn two times in six.
  static constexpr std::array<std::uint32_t, 6> kBases = {0, 1, 1, 100, 1000, 10000};
  std::vector<std::uint32_t> ids;
  ids.reserve(count);
  std::uint32_t id = kBases[random.Index(kBases.size())];
  for (std::size_t i = 0; i < count; ++i) {
    ids.push_back(id);
    // From base 100, gaps of 1, 1 and 5 give 100, 101, 102, 107. The gap must be at least 1 for
    // the ids to differ.
    id += gap();
  }
  return ids;
}

// The ids of a new section. Ordinary: mostly a run with small gaps, and one
// section in thirty spread wide.
std::vector<std::uint32_t> MakeIds(Random& random, std::size_t count, IdShape shape) {
  switch (shape) {
    case IdShape::kScattered:
    case IdShape::kScattered500: return ScatteredIds(random, count);
    case IdShape::kShortLines: {
      std::vector<std::uint32_t> ids(count);
      for (std::size_t i = 0; i < count; ++i) ids[i] = static_cast<std::uint32_t>(i + 1);
      return ids;
    }
    case IdShape::kWideGaps:
      return RunOfIds(random, count, [&] {
        // One roll decides among the three cases: 0 to 92 for a step of 1, 93 to 98 for a small
        // gap, 99 for a large one.
        const auto roll = random.Between(0, 99);
        if (roll < 93) return 1u;
        if (roll < 99) return static_cast<std::uint32_t>(random.Between(2, 50));
        return static_cast<std::uint32_t>(random.Between(100, 1000));
      });
    case IdShape::kOrdinary:
    case IdShape::kMixedSizes:
    case IdShape::kOnePerSection:
    case IdShape::kThreePerSection:
    case IdShape::kShortTexts: break;
  }
  if (random.Percent(3)) return SpreadIds(random, count);
  return RunOfIds(random, count,
                  [&] { return random.Percent(92) ? 1u : static_cast<std::uint32_t>(random.Between(2, 20)); });
}

// Entries in a new section: 50 to 500, 1 to 5,000 evenly on a log scale,
// or the shape's own number.
std::uint64_t SectionSize(Random& random, IdShape shape) {
  if (shape == IdShape::kOnePerSection) return 1;
  if (shape == IdShape::kThreePerSection) return 3;
  if (shape == IdShape::kScattered500) return 500;
  if (shape == IdShape::kShortLines) return 20;
  if (shape != IdShape::kMixedSizes) return random.Between(50, 500);
  // The top 53 bits divided by 2^53, which a double holds exactly, so the result stays below 1.
  const double unit = static_cast<double>(random.Next() >> 11) / 9007199254740992.0;  // [0, 1)
  // This is 5001 to the power of `unit`: 0 gives 1, 0.5 gives 70, and values just under 1 give
  // 5000. Half of the sections thus have about 70 entries or fewer.
  return std::min<std::uint64_t>(5000, static_cast<std::uint64_t>(std::exp(unit * std::log(5001.0))));
}

}  // namespace

const char* IdShapeName(IdShape shape) {
  switch (shape) {
    case IdShape::kWideGaps: return "wide-gaps";
    case IdShape::kScattered: return "scattered";
    case IdShape::kMixedSizes: return "mixed-sizes";
    case IdShape::kOnePerSection: return "one-per-section";
    case IdShape::kThreePerSection: return "three-per-section";
    case IdShape::kScattered500: return "scattered-500";
    case IdShape::kShortLines: return "short-lines";
    case IdShape::kShortTexts: return "short-texts";
    case IdShape::kOrdinary: break;
  }
  return "ordinary";
}

bool GenerateResourceFile(const std::string& path, const GeneratorOptions& options, GeneratedFile* manifest) {
  *manifest = GeneratedFile{};
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  Random random(options.seed);
  LineOutput out(file.get(), options.crlf);

  out.Line("; Resource texts, generated for the benchmarks.");
  out.Line("; Lines before the first header are not read.");
  out.Line("");

  struct Reopen {
    std::size_t section;
    std::uint64_t at_entry;  // reopen once this many entry lines are out
  };
  std::vector<Reopen> reopens;
  std::uint64_t written = 0;

  auto write_entry = [&](std::uint32_t id) {
    std::string line = std::to_string(id);
    line += '=';
    line += MakeValue(random, options.shape);
    out.Line(line);
    ++written;
    if (random.Percent(4)) out.Line(Remark(random));
  };

  while (written < options.entries) {
    // A section opened again: some ids it holds already, then new ones.
    if (!reopens.empty() && reopens.front().at_entry <= written) {
      GeneratedSection& section = manifest->sections[reopens.front().section];
      reopens.erase(reopens.begin());
      out.Line("");
      out.Line(HeaderLine(FlipCase(random, section.name)));
      const auto duplicates = random.Between(3, 15);
      for (std::uint64_t i = 0; i < duplicates && written < options.entries; ++i) {
        write_entry(section.ids[random.Index(section.ids.size())]);
      }
      const auto added = random.Between(3, 30);
      std::uint32_t id = section.ids.back();
      for (std::uint64_t i = 0; i < added && written < options.entries; ++i) {
        id += random.Percent(90) ? 1u : 3u;
        section.ids.push_back(id);
        write_entry(id);
      }
      continue;
    }

    const std::size_t serial = manifest->sections.size();
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(SectionSize(random, options.shape), options.entries - written));
    GeneratedSection section{MakeSectionName(random, serial), MakeIds(random, wanted, options.shape)};
    out.Line("");
    if (random.Percent(30)) out.Line(Remark(random));
    out.Line(HeaderLine(section.name));
    for (const std::uint32_t id : section.ids) write_entry(id);
    manifest->sections.push_back(std::move(section));
    // Files of one or of three entries to a section open none twice, so
    // that every section holds exactly that many.
    const bool exact_sizes = options.shape == IdShape::kOnePerSection || options.shape == IdShape::kThreePerSection;
    if (random.Percent(5) && !exact_sizes) {
      // Later in the file, and soon enough that small files have some too.
      const std::uint64_t latest = std::clamp<std::uint64_t>(options.entries / 4, 200, 20000);
      reopens.push_back(Reopen{serial, written + random.Between(100, latest)});
    }
  }
  out.Flush();
  if (out.failed() || std::fflush(file.get()) != 0) return false;

  manifest->entry_lines = written;
  manifest->bytes = out.bytes();
  for (GeneratedSection& section : manifest->sections) {
    std::sort(section.ids.begin(), section.ids.end());
    section.ids.erase(std::unique(section.ids.begin(), section.ids.end()), section.ids.end());
    manifest->unique_entries += section.ids.size();
  }
  return true;
}

}  // namespace talvane_bench
