#include "resource_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string_view>

#include "random.h"

namespace talvane_bench {
namespace {

constexpr std::array<std::string_view, 48> kWords = {
    "open",    "save",     "file",    "cancel",  "the",     "a",        "of",      "to",
    "settings", "window",  "is",      "not",     "found",   "please",   "wait",    "error",
    "print",   "preview",  "page",    "all",     "new",     "document", "close",   "exit",
    "are",     "you",      "sure",    "delete",  "selected", "items",   "copy",    "paste",
    "network", "unavailable", "retry", "later",  "help",    "about",    "version", "update",
    "user",    "name",     "password", "remember", "me",    "on",       "this",    "computer"};

constexpr std::array<std::string_view, 24> kNameParts = {
    "Main",   "Menu",    "Dialog", "Options", "Tool",   "Bar",    "Status", "Message",
    "Error",  "Print",   "File",   "Edit",    "View",   "Help",   "Window", "Button",
    "Label",  "Tip",     "Wizard", "Page",    "Report", "Export", "Import", "Network"};

constexpr std::array<std::string_view, 6> kPunctuation = {".", "...", "!", "?", ":", ","};

// Buffered output with the chosen line end; remembers the first failure.
class Output {
 public:
  Output(std::FILE* file, bool crlf) : file_(file), eol_(crlf ? "\r\n" : "\n") { buffer_.reserve(kFlushAt + 4096); }
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Line(std::string_view text) {
    buffer_.append(text);
    buffer_.append(eol_);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    bytes_ += buffer_.size();
    buffer_.clear();
  }
  bool failed() const { return failed_; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  std::FILE* file_;
  std::string_view eol_;
  std::string buffer_;
  std::uint64_t bytes_ = 0;
  bool failed_ = false;
};

std::string MakeValue(Random& random) {
  const auto length = static_cast<std::size_t>(random.Between(5, 80));
  std::string value;
  while (value.size() < length) {
    if (!value.empty()) value += random.Percent(8) ? ", " : " ";
    std::string_view word = kWords[random.Index(kWords.size())];
    if (random.Percent(3)) word = random.Percent(50) ? "%s" : "%d";
    value.append(word);
    if (value.size() == word.size() && word[0] >= 'a' && random.Percent(70)) {
      value[0] = static_cast<char>(value[0] - ('a' - 'A'));
    }
  }
  value.resize(length);
  while (value.back() == ' ' || value.back() == ',') value.back() = 'x';
  if (length > 8 && random.Percent(40)) value.back() = kPunctuation[random.Index(kPunctuation.size())][0];
  return value;
}

// Section names: two or three parts and a serial number, so every name is
// new, written CamelCase, UPPER or lower_case.
std::string MakeSectionName(Random& random, std::size_t serial) {
  const unsigned style = static_cast<unsigned>(random.Between(0, 99));
  const auto parts = static_cast<int>(random.Between(2, 3));
  std::string name;
  for (int i = 0; i < parts; ++i) {
    std::string part(kNameParts[random.Index(kNameParts.size())]);
    if (style >= 70) {  // lower_case or UPPER_CASE; CamelCase otherwise
      for (char& c : part) c = static_cast<char>(style >= 85 ? c & ~0x20 : c | 0x20);
      if (i > 0) name += '_';
    }
    name += part;
  }
  name += std::to_string(serial);
  return name;
}

std::string HeaderLine(const std::string& name) {
  std::string line = "[";
  line += name;
  line += ']';
  return line;
}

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

// The ids of a new section: mostly a run from a round base with gaps; one
// section in thirty scatters its ids over a wide range.
std::vector<std::uint32_t> MakeIds(Random& random, std::size_t count) {
  std::vector<std::uint32_t> ids;
  ids.reserve(count);
  if (random.Percent(3)) {
    std::uint32_t id = static_cast<std::uint32_t>(random.Between(1, 1000));
    for (std::size_t i = 0; i < count; ++i) {
      ids.push_back(id);
      id += static_cast<std::uint32_t>(random.Between(100, 5000));
    }
    return ids;
  }
  static constexpr std::array<std::uint32_t, 6> kBases = {0, 1, 1, 100, 1000, 10000};
  std::uint32_t id = kBases[random.Index(kBases.size())];
  for (std::size_t i = 0; i < count; ++i) {
    ids.push_back(id);
    id += random.Percent(92) ? 1u : static_cast<std::uint32_t>(random.Between(2, 20));
  }
  return ids;
}

}  // namespace

bool GenerateResourceFile(const std::string& path, const GeneratorOptions& options, GeneratedFile* manifest) {
  *manifest = GeneratedFile{};
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  Random random(options.seed);
  Output out(file.get(), options.crlf);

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
    line += MakeValue(random);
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
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(random.Between(50, 500), options.entries - written));
    GeneratedSection section{MakeSectionName(random, serial), MakeIds(random, wanted)};
    out.Line("");
    if (random.Percent(30)) out.Line(Remark(random));
    out.Line(HeaderLine(section.name));
    for (const std::uint32_t id : section.ids) write_entry(id);
    manifest->sections.push_back(std::move(section));
    if (random.Percent(5)) {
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
