// Fuzz target: check, compare, status and dump on any bytes, in every
// format.
//
// What must hold: every command ends with a status (no crash, no hang, no
// undefined behaviour), and each --format json output is valid JSON in
// valid UTF-8, whatever bytes the files hold: dump's one value, and check's,
// compare's and status's one value a line (JSON Lines), a line for each
// finding and each translation's progress. status reads the second file as
// a resource file and as a PO file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json_check.h"
#include "tool_fuzz_support.h"

namespace {

using talvane_fuzz::Require;

bool ValidLines(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos || !talvane_fuzz::JsonCheck::Valid(text.substr(0, end))) return false;
    text.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const talvane_fuzz::Pieces pieces = talvane_fuzz::CutInput(talvane_fuzz::InputOf(data, size), 2);
  talvane_fuzz::MemoryFiles files;
  files.Put("base.txt", pieces.files[0]);
  files.Put("fr.txt", pieces.files[1]);
  files.Put("fr.po", pieces.files[1]);
  std::vector<std::string> report_options;
  if ((pieces.options & 1) != 0) report_options.push_back("--strict");
  if ((pieces.options & 2) != 0) report_options.push_back("--quiet");

  const auto run = [&](std::vector<std::string> args, bool with_options) {
    if (with_options) args.insert(args.end(), report_options.begin(), report_options.end());
    return talvane_fuzz::RunTool(files, args);
  };
  const auto json_lines = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"--format", "json"});
    Require(ValidLines(run(args, true).out), "--format json wrote a line that is no valid JSON");
  };

  json_lines({"check", "base.txt"});
  json_lines({"check", "base.txt", "fr.txt"});
  json_lines({"compare", "base.txt", "fr.txt"});
  json_lines({"compare", "base.txt", "fr.txt", "--max-bytes", "8", "--max-growth", "1.5"});
  Require(ValidLines(run({"status", "base.txt", "fr.txt", "fr.po", "--format", "json"}, false).out),
          "status --format json wrote a line that is no valid JSON");
  run({"status", "base.txt", "fr.txt", "fr.po", "--max-bytes", "8"}, false);
  run({"status", "base.txt", "fr.txt", "fr.po", "--format", "html"}, false);
  Require(talvane_fuzz::JsonCheck::Valid(run({"dump", "base.txt", "--format", "json"}, false).out),
          "dump --format json wrote no valid JSON");
  run({"check", "base.txt", "fr.txt"}, true);
  run({"compare", "base.txt", "fr.txt"}, true);
  run({"dump", "base.txt"}, false);
  run({"dump", "base.txt", "--format", "tsv"}, false);
  return 0;
}
