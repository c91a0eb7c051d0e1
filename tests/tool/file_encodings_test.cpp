// export and import with each resource file in its own encoding: an
// English base in CP1252 beside a Japanese translation in CP932, the one
// ANSI code page per language that the files are written in. The base's
// own lines (headers, notes, untranslated texts) go into the translation's
// encoding, or are refused with their line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "talvane_test_support.h"
#include "tool/run_tool.h"

namespace {

using talvane_test::Contents;
using talvane_test::Escaped;
using talvane_test::RunTalvane;
using talvane_test::Show;
using talvane_test::TempFolder;
using talvane_test::ToolResult;

// CP1252: "; 2 × 2", "Café". CP932: 開く (open), カフェ, 表示 (show).
constexpr const char* kBase = "[Menu]\n; 2 \xD7 2\n1=Open\n2=Caf\xE9\n3=Show\n";
constexpr const char* kTranslation =
    "[Menu]\n; 2 \x81\x7E 2\n1=\x8A\x4A\x82\xAD\n2=\x83\x4A\x83\x74\x83\x46\n3=\x95\x5C\x8E\xA6\n";
constexpr const char* kCafeUtf8 = "\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7";

// Each file read in its own encoding, and the translation written again
// from the base: every unit carries its texts in UTF-8, and the import
// gives the translation back byte for byte, the base's note and its
// untranslated text in CP932.
TEST(FileEncodings, ABaseAndATranslationInTwoCodePagesGoRoundExactly) {
  TempFolder folder;
  const std::string base = folder.Write("en.txt", kBase);
  const std::string translation_bytes = kTranslation;
  const std::string translation = folder.Write("ja.txt", translation_bytes);
  const std::string po = folder.PathOf("ja.po");
  const ToolResult exported =
      RunTalvane({"export", base, translation, "--base-encoding", "CP1252", "--encoding", "CP932", "-o", po});
  ASSERT_EQ(exported.status, 0) << Show(exported);
  const std::string units = Contents(po);
  EXPECT_NE(units.find("#. ; 2 \xC3\x97 2\n"), std::string::npos) << units;
  EXPECT_NE(units.find("msgid \"Caf\xC3\xA9\"\nmsgstr \"" + std::string(kCafeUtf8) + "\"\n"), std::string::npos)
      << units;
  EXPECT_NE(units.find("msgid \"Show\"\nmsgstr \"\xE8\xA1\xA8\xE7\xA4\xBA\"\n"), std::string::npos) << units;

  const std::string out = folder.PathOf("ja-again.txt");
  const ToolResult imported =
      RunTalvane({"import", base, po, "--base-encoding", "CP1252", "--encoding", "CP932", "-o", out});
  ASSERT_EQ(imported.status, 0) << Show(imported);
  EXPECT_EQ(Escaped(Contents(out)), Escaped(translation_bytes));
}

// A text left untranslated keeps the base's text, in the output's
// encoding; the old base is read in its own.
TEST(FileEncodings, UntranslatedTextsAndTheOldBaseInTheirEncodings) {
  TempFolder folder;
  const std::string base = folder.Write("en.txt", kBase);
  const std::string po = folder.Write("ja.po",
                                      "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"\xE9\x96\x8B\xE3\x81\x8F\"\n\n"
                                      "msgctxt \"[Menu]2\"\nmsgid \"Caf\xC3\xA9\"\nmsgstr \"" +
                                          std::string(kCafeUtf8) + "\"\n");
  const ToolResult imported = RunTalvane({"import", base, po, "--base-encoding", "CP1252", "--encoding", "CP932"});
  EXPECT_EQ(imported.status, 0) << Show(imported);
  EXPECT_EQ(Escaped(imported.out),
            Escaped("[Menu]\n; 2 \x81\x7E 2\n1=\x8A\x4A\x82\xAD\n2=\x83\x4A\x83\x74\x83\x46\n3=Show\n"));

  // The old base in UTF-8: its "Café" is the base's, its "Opn" is not.
  const std::string old = folder.Write("en-1.0.txt", "[Menu]\n1=Opn\n2=Caf\xC3\xA9\n3=Show\n");
  const ToolResult exported =
      RunTalvane({"export", base, "--base-encoding", "CP1252", "--previous", old, "--previous-encoding", "UTF-8"});
  EXPECT_EQ(exported.status, 0) << Show(exported);
  EXPECT_NE(exported.out.find("#| msgid \"Opn\"\nmsgctxt \"[Menu]1\""), std::string::npos) << exported.out;
  EXPECT_EQ(exported.out.find("#| msgid \"Caf"), std::string::npos) << exported.out;
}

// A line of the base that the output's encoding cannot hold, or that would
// read otherwise there, is refused with its line, and nothing is written.
TEST(FileEncodings, ABaseLineTheOutputCannotHoldIsRefused) {
  struct Case {
    const char* what;
    std::string base;
    const char* base_encoding;
    std::string said;  // after the base's name
  };
  const std::vector<Case> cases{
      {"a note with an e acute", "[Menu]\n; caf\xE9\n1=Open\n", "CP1252",
       ":2: error: the line holds '\xC3\xA9' (U+00E9), which CP932 cannot represent"},
      {"an untranslated text with one", "[Menu]\n1=Open\n2=Caf\xE9\n", "CP1252",
       ":3: error: the text of [Menu]2 holds '\xC3\xA9' (U+00E9), which CP932 cannot represent, and no "
       "translation replaces it"},
      {"a dead duplicate with one", "[Menu]\n1=Open\n1=Caf\xE9\n", "CP1252",
       ":3: error: the line holds '\xC3\xA9' (U+00E9), which CP932 cannot represent"},
      {"a line that a bracket as a second byte makes a header", "[Menu]\n[\xE3\x82\xBE\n1=Open\n", "UTF-8",
       ":2: error: the line would not read the same in CP932"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string base = folder.Write("en.txt", c.base);
    const std::string po = folder.Write("ja.po", "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"x\"\n");
    const std::string out = folder.Write("ja.txt", "old");
    const ToolResult result =
        RunTalvane({"import", base, po, "--base-encoding", c.base_encoding, "--encoding", "CP932", "-o", out});
    EXPECT_EQ(result.status, 2) << Show(result);
    EXPECT_EQ(result.err.rfind(base + c.said, 0), 0u) << Show(result);
    EXPECT_EQ(Contents(out), "old");
  }
}

}  // namespace
