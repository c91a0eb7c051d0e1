// talvane pseudo: the pseudo-translation of one text
// (translation/pseudo_text.h), then the command on the example and on the
// differential test's random files, in UTF-8 and in CP1252. Each pseudo
// file must load with the library with exactly its base's entries, each
// text bracketed, pass compare against its base with no placeholder
// finding, and come back byte for byte through export and import.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "file_maker.h"
#include "model/talvane_model.h"
#include "talvane_test_support.h"
#include "tool/run_tool.h"
#include "translation/placeholders.h"
#include "translation/pseudo_text.h"

#ifndef TALVANE_SOURCE_DIR
#error "TALVANE_SOURCE_DIR: the source tree, whose example is pseudo-translated"
#endif

namespace {

using talvane_cli::PseudoAlphabet;
using talvane_cli::PseudoText;
using talvane_test::RunTalvane;
using talvane_test::TempFolder;
using talvane_test::ToolResult;

const PseudoAlphabet& Utf8Alphabet() {
  static const PseudoAlphabet alphabet([](std::string_view) { return true; });
  return alphabet;
}

TEST(PseudoText, LettersPaddingBracketsAndWhatIsKept) {
  struct Case {
    std::string_view text;
    unsigned expand;
    std::string_view want;
  };
  const Case cases[] = {
      {"Open", 30, "[Óṕéñ !]"},  // 4 characters: 1.2, rounded up
      {"Open", 0, "[Óṕéñ]"},
      {"Open", 100, "[Óṕéñ !!!]"},
      {"ab", 50, "[áƀ!]"},
      {"", 30, ""},
      {"Café €", 0, "[Çáƒé €]"},  // only ASCII letters change
      {"%s of %d", 0, "[%s óƒ %d]"},
      {"%-5.2f|%1$lld|%*.*s", 0, "[%-5.2f|%1$lld|%*.*s]"},
      {"%I64d %I32u %Id %ls %hs %ws %S %C", 0, "[%I64d %I32u %Id %ls %hs %ws %S %C]"},
      {"100%% done", 0, "[100%% ďóñé]"},
      {"50% off", 0, "[50% oƒƒ]"},  // "% o": the space flag, then o
      {"%width", 0, "[%wiďţĥ]"},    // %w may begin a directive: kept to its letter
      {"%5%d", 0, "[%5%d]"},        // a "%" ends what went before it
      {"%", 30, "[%!]"},
  };
  for (const Case& c : cases) EXPECT_EQ(PseudoText(c.text, Utf8Alphabet(), c.expand), c.want) << c.text;
}

// Texts made of the pieces printf directives are made of: the
// pseudo-translation must read as the text reads, placeholder for
// placeholder, whatever it holds.
TEST(PseudoText, PlaceholdersReadAsTheBaseReads) {
  const std::vector<std::string> pieces{"%", "%%", "d", "s", "l", "h", "I64", "I", "w", "1$", "2$", " ",  "-", ".",
                                        "5", "*",  "a", "Z", "x", "q", "z",   "é", "!", "]",  "f",  "ls", "t"};
  std::mt19937 random(26);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int count = std::uniform_int_distribution<int>(1, 8)(random);
    for (int j = 0; j < count; ++j)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    const std::string pseudo = PseudoText(text, Utf8Alphabet(), 30);
    const auto codes = [](std::string_view base, std::string_view translation) {
      std::vector<talvane_cli::Code> found;
      for (const auto& problem : talvane_cli::ComparePlaceholders(base, translation)) found.push_back(problem.code);
      return found;
    };
    ASSERT_EQ(codes(text, pseudo), codes(text, text)) << text << " -> " << pseudo;
    ASSERT_EQ(talvane_cli::ValuesOf(pseudo).values.size(), talvane_cli::ValuesOf(text).values.size()) << text;
  }
}

TEST(PseudoText, EachLetterTakesTheFirstLookAlikeTheCodePageHolds) {
  // Latin-1 only: S has none there (Š, Ś, Ｓ are not), v neither.
  const PseudoAlphabet latin1(
      [](std::string_view c) { return c.size() == 2 && static_cast<unsigned char>(c[0]) < 0xC4; });
  EXPECT_EQ(PseudoText("Save", latin1, 0), "[Sávé]");
  // Full-width forms only, as CP932 has them.
  const PseudoAlphabet full_width(
      [](std::string_view c) { return c.substr(0, 2) == "\xEF\xBC" || c.substr(0, 2) == "\xEF\xBD"; });
  EXPECT_EQ(PseudoText("Save", full_width, 0), "[Ｓａｖｅ]");
  const PseudoAlphabet none([](std::string_view) { return false; });
  EXPECT_EQ(PseudoText("Save %s", none, 0), "[Save %s]");
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// pseudo BASE -o OUT, then the library, compare, export and import on OUT.
void CheckPseudoFile(const std::string& base_bytes, const std::vector<std::string>& encoding, const std::string& what) {
  SCOPED_TRACE(what);
  const TempFolder folder;
  const std::string base = folder.Write("base.txt", base_bytes);
  const std::string pseudo = folder.PathOf("pseudo.txt");
  const ToolResult made = RunTalvane(With({"pseudo", base, "-o", pseudo}, encoding));
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(made.err, "");
  const std::string pseudo_bytes = ReadBytes(pseudo);

  // The library loads the base's entries, no other, each text bracketed.
  const talvane_model::Table want = talvane_model::Load(base_bytes);
  const talvane_model::Table got = talvane_model::Load(pseudo_bytes);
  const talvane_test::Handle handle = talvane_test::Load(pseudo);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(got.size(), want.size()) << pseudo_bytes;
  for (const auto& [key, text] : want) {
    const auto it = got.find(key);
    ASSERT_NE(it, got.end()) << key;
    const std::string& pseudo_text = it->second;
    if (text.empty()) {
      EXPECT_EQ(pseudo_text, "") << key;
    } else {
      EXPECT_EQ(pseudo_text.substr(0, 1), "[") << key;
    }
    // The library gives what the model does (a name with a space at an
    // edge is beyond a host's reach, in both).
    const std::size_t underscore = key.rfind('_');
    const std::string section = key.substr(0, underscore);
    const auto id = static_cast<std::uint32_t>(std::stoul(key.substr(underscore + 1)));
    const auto capacity = static_cast<std::uint32_t>(pseudo_text.size() + 1);
    std::string library(capacity, '?');
    std::string model(capacity, '?');
    EXPECT_EQ(GetResourceString(handle.get(), section.c_str(), id, library.data(), capacity, nullptr),
              talvane_model::GetResourceString(&got, section.c_str(), id, model.data(), capacity, nullptr))
        << key;
    EXPECT_EQ(library, model) << key;
  }

  // compare: nothing about placeholders.
  const ToolResult compared = RunTalvane({"compare", base, pseudo, "--format", "json"});
  EXPECT_NE(compared.status, 2) << compared.err;
  EXPECT_EQ(compared.out.find("placeholder-"), std::string::npos) << compared.out;

  // Exported as the base's translation and imported again: the same bytes.
  const std::string po = folder.PathOf("pseudo.po");
  // Export warns (exit 1) of lines the base already has that hide a header;
  // it refuses nothing.
  const ToolResult exported = RunTalvane(With({"export", base, pseudo, "-o", po}, encoding));
  ASSERT_NE(exported.status, 2) << exported.err;
  EXPECT_EQ(exported.err.find(": error:"), std::string::npos) << exported.err;
  const ToolResult imported = RunTalvane(With({"import", base, po}, encoding));
  ASSERT_NE(imported.status, 2) << imported.err;
  EXPECT_EQ(imported.err.find(": error:"), std::string::npos) << imported.err;
  EXPECT_TRUE(imported.out == pseudo_bytes) << "import gives\n" << imported.out << "\nnot\n" << pseudo_bytes;
}

TEST(PseudoCommand, Example) {
  CheckPseudoFile(ReadBytes(std::string(TALVANE_SOURCE_DIR) + "/examples/resources.txt"), {}, "the example");
}

TEST(PseudoCommand, PlaceholdersAndLinesThatCouldChange) {
  CheckPseudoFile(
      "\xEF\xBB\xBF"
      "A byte-order mark, then prose\r\n[Menu]\r\n1=Save %s as %-5.2f? 100%%\r\n1=dead "
      "duplicate\r\n[x=y\r\n2=\r\n3=50% off "
      "%I64d\r\nprose\n[Other]\n4=%\n5=%ls%hs\n6=%2$s: %1$*3$d",
      {}, "placeholders");
}

// The differential test's files, as they are in CP1252 (their high bytes
// are all characters there), and in UTF-8 with each high byte an "é".
TEST(PseudoCommand, RandomFiles) {
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    talvane_test::FileMaker maker(seed, 30);
    const std::string file = maker.MakeFile();
    CheckPseudoFile(file, {"--encoding", "CP1252"}, "CP1252, seed " + std::to_string(seed));
    std::string utf8;
    for (const char c : file) utf8 += static_cast<unsigned char>(c) >= 0x80 ? std::string("é") : std::string(1, c);
    CheckPseudoFile(utf8, {}, "UTF-8, seed " + std::to_string(seed));
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
