// The pages that show talvane's output must show what it prints: every
// console block of docs/format.md, docs/translation.md and of the README
// that runs `talvane check`, `talvane compare`, `talvane status` or
// `talvane pseudo` is run, and its output compared line for line.
//
// A page shows a file in a fenced block just before the command that reads
// it. A block with a name after its language (```text de.txt) is written
// under that name; a block without one is the file that the next `check`
// names first. In the files, <TAB>, <BOM> and <NUL> stand for the bytes
// that a page cannot show.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tool.h"
#include "platform/file_layer.h"
#include "report/output.h"
#include "talvane_test_support.h"

#ifndef TALVANE_SOURCE_DIR
#error "TALVANE_SOURCE_DIR: the source tree, whose pages are checked"
#endif

namespace {

// Opens relative paths in one folder, so that the tool names files as the
// page does.
class FolderFiles final : public talvane::FileLayer {
 public:
  explicit FolderFiles(std::string folder) : folder_(std::move(folder)) {}
  talvane::LoadStatus Open(const char* path, Handle* file) noexcept override {
    const std::string full = folder_ + "/" + path;
    return system_.Open(full.c_str(), file);
  }
  talvane::LoadStatus Size(Handle file, std::uint64_t* size) noexcept override { return system_.Size(file, size); }
  talvane::LoadStatus ReadAll(Handle file, char* into, std::size_t size) noexcept override {
    return system_.ReadAll(file, into, size);
  }
  void Close(Handle file) noexcept override { system_.Close(file); }

 private:
  std::string folder_;
  talvane::FileLayer& system_ = talvane::SystemFileLayer();
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Runs every example of `page`; returns how many it ran.
int CheckPage(const std::string& page) {
  std::ifstream in(std::string(TALVANE_SOURCE_DIR) + "/" + page, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << page;
  talvane_test::TempFolder folder;
  FolderFiles files(folder.path());
  std::string unnamed;  // the last block without a name
  int ran = 0;
  std::string line;
  int number = 0;
  std::string info;  // of the open block; empty: none is open
  int start = 0;
  std::vector<std::string> body;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) != 0) {
      if (!info.empty()) body.push_back(line);
      continue;
    }
    if (info.empty()) {
      info = line.size() > 3 ? line.substr(3) : "plain";
      start = number;
      body.clear();
      continue;
    }
    const std::vector<std::string> fence = Words(info);
    info.clear();
    std::string text;
    for (const std::string& b : body) text += b + "\n";
    if (fence[0] != "console") {
      text = Replace(Replace(Replace(text, "<TAB>", "\t"), "<BOM>", "\xEF\xBB\xBF"), "<NUL>", std::string(1, '\0'));
      if (fence.size() > 1) {
        folder.Write(fence[1], text);
      } else {
        unnamed = text;
      }
      continue;
    }
    if (body.empty() || body[0].rfind("$ ", 0) != 0) continue;
    const std::size_t tool = body[0].find("talvane ");
    if (tool == std::string::npos) continue;
    std::vector<std::string> args = Words(body[0].substr(tool + 8));
    if (args.empty() || (args[0] != "check" && args[0] != "compare" && args[0] != "status" && args[0] != "pseudo"))
      continue;
    if (args[0] == "check" && args.size() > 1 && !unnamed.empty()) folder.Write(args[1], unnamed);
    talvane_cli::StringOutput out;
    talvane_cli::StringOutput err;
    talvane_cli::RunTool(args, out, err, files);
    std::string expected;
    for (std::size_t i = 1; i < body.size(); ++i) expected += body[i] + "\n";
    EXPECT_EQ(out.text() + err.text(), expected) << page << ":" << start << ": " << body[0];
    ++ran;
  }
  return ran;
}

TEST(GuideExamples, FormatGuideShowsWhatTheToolPrints) { EXPECT_GT(CheckPage("docs/format.md"), 10); }

TEST(GuideExamples, ReadmeShowsWhatTheToolPrints) { EXPECT_EQ(CheckPage("README.md"), 2); }

TEST(GuideExamples, TranslationGuideShowsWhatTheToolPrints) { EXPECT_EQ(CheckPage("docs/translation.md"), 3); }

}  // namespace
