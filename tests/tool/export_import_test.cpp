// export and import as a translator's round trip sees them: what comes
// back from a PO or an XLIFF file, which units count as translated, which
// files are refused and which are taken, and what the messages say. Each
// case is one the code once got wrong in a way that only the user saw.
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

// ---- What comes back ---------------------------------------------------

// A translation exported beside its base and imported again is the
// translation: every byte of its texts and of its section names.
TEST(ExportImport, EveryTextAndSectionNameComesBack) {
  struct Case {
    const char* what;
    std::string translation;  // of a base with the same entries, every text "x"
    bool xliff_too;           // XML 1.0 cannot carry every control character
  };
  const std::vector<Case> cases{
      {"a vertical tab", "[Menu]\n1=vt\x0bhere\n", false},
      {"a form feed, a bell, a backspace", "[Menu]\n1=ff\x0c bel\x07 bs\x08.\n", false},
      {"a CDATA end", "[Menu]\n1=a]]>b\n", true},
      {"quotes, ampersands, angles", "[Menu]\n1=\"q\" & <x> 'y' a>b\n", true},
      {"a tab in the text", "[Menu]\n1=a\tb\n", true},
      {"a tab in the section name", "[Me\tnu]\n1=Ouvrir\n", true},
      {"quotes and brackets in the section name", "[a\"b]&<c>]\n1=Ouvrir\n", true},
  };
  for (const Case& c : cases) {
    for (const std::string format : {"po", "xliff"}) {
      if (format == "xliff" && !c.xliff_too) continue;
      SCOPED_TRACE(std::string(c.what) + " through " + format);
      TempFolder folder;
      std::string base = c.translation.substr(0, c.translation.find('\n') + 1) + "1=x\n";
      const std::string base_path = folder.Write("base.txt", base);
      const std::string translation_path = folder.Write("fr.txt", c.translation);
      const std::string exported = folder.PathOf("fr." + format);
      const ToolResult exporting =
          RunTalvane({"export", base_path, translation_path, "--format", format, "-o", exported});
      ASSERT_EQ(exporting.status, 0) << Show(exporting);
      const ToolResult imported = RunTalvane({"import", base_path, exported});
      EXPECT_EQ(imported.status, 0) << Show(imported) << "\n" << Contents(exported);
      EXPECT_EQ(Escaped(imported.out), Escaped(c.translation));
    }
  }
}

constexpr const char* kXliffStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
    "<file original=\"base.txt\" source-language=\"en\" datatype=\"plaintext\"><body>\n";
constexpr const char* kXliffEnd = "</body></file></xliff>\n";

// Which XLIFF units an import takes: a unit is left out only when it says
// translate="no", and an empty target is no translation.
TEST(ExportImport, XliffUnitsThatCountAsTranslated) {
  struct Case {
    const char* unit;  // for [Menu]1 of "[Menu]\n1=Open\n2=Save\n"
    const char* imported;
  };
  const std::vector<Case> cases{
      {"<trans-unit id=\"[Menu]1\" translate=\"yes\"><source>Open</source><target>Ouvrir</target></trans-unit>",
       "[Menu]\n1=Ouvrir\n2=Save\n"},
      {"<trans-unit id=\"[Menu]1\" translate=\"no\"><source>Open</source><target>Ouvrir</target></trans-unit>",
       "[Menu]\n1=Open\n2=Save\n"},
      {"<trans-unit id=\"[Menu]1\"><source>Open</source><target></target></trans-unit>", "[Menu]\n1=Open\n2=Save\n"},
      {"<trans-unit id=\"[Menu]1\"><source>Open</source><target/></trans-unit>", "[Menu]\n1=Open\n2=Save\n"},
      {"<trans-unit id=\"[Menu]1\"><source>Open</source><target state=\"new\">Ouvrir</target></trans-unit>",
       "[Menu]\n1=Open\n2=Save\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    TempFolder folder;
    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Save\n");
    const std::string units = folder.Write("fr.xlf", std::string(kXliffStart) + c.unit + "\n" + kXliffEnd);
    const ToolResult result = RunTalvane({"import", base, units});
    EXPECT_EQ(result.status, 0) << Show(result);
    EXPECT_EQ(result.out, c.imported);
  }
}

// -o names the format when --format does not.
TEST(ExportImport, TheOutputsNameChoosesTheFormat) {
  struct Case {
    const char* name;
    const char* starts;
  };
  for (const Case& c : {Case{"t.xliff", "<?xml"}, Case{"t.xlf", "<?xml"}, Case{"t.po", "# Texts of "},
                        Case{"t.pot", "# Texts of "}, Case{"t.txt", "# Texts of "}}) {
    TempFolder folder;
    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
    const ToolResult result = RunTalvane({"export", base, "-o", folder.PathOf(c.name)});
    EXPECT_EQ(result.status, 0) << Show(result);
    EXPECT_EQ(Contents(folder.PathOf(c.name)).rfind(c.starts, 0), 0u) << c.name;
  }
}

// An omitted entry takes the dead lines filed under its key with it: with
// its first line gone, the next one would be what a program gets.
TEST(ExportImport, OmittingAnEntryOmitsItsDeadDuplicates) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Save\n[menu]\n1=dead duplicate\n3=Quit\n");
  const std::string po = folder.Write("fr.po",
                                      "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"\"\n\n"
                                      "msgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr \"Enregistrer\"\n");
  const std::string out = folder.PathOf("out.txt");
  const ToolResult result = RunTalvane({"import", base, po, "--untranslated", "omit", "-o", out});
  EXPECT_EQ(result.status, 0) << Show(result);
  EXPECT_EQ(Contents(out), "[Menu]\n2=Enregistrer\n[menu]\n3=Quit\n");
  const ToolResult get = RunTalvane({"get", out, "Menu", "1"});
  EXPECT_EQ(get.status, 1) << Show(get);
}

// ---- Encodings ---------------------------------------------------------

// A byte that a Windows code page leaves undefined is refused both ways:
// read from the base, and written for a translation's U+0080 to U+009F.
TEST(ExportImport, AnUndefinedCodePageByteIsRefusedBothWays) {
  for (const std::string code_page : {"CP1253", "CP1252"}) {
    SCOPED_TRACE(code_page);
    const std::string byte = code_page == "CP1253" ? "\x9f" : "\x81";
    const std::string utf8 = code_page == "CP1253" ? "\xc2\x9f" : "\xc2\x81";
    TempFolder folder;
    const std::string holed = folder.Write("holed.txt", "[Menu]\n1=a" + byte + "b\n");
    const ToolResult exported = RunTalvane({"export", holed, "--encoding", code_page});
    EXPECT_EQ(exported.status, 2) << Show(exported);
    EXPECT_EQ(exported.out, "");

    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
    const std::string po = folder.Write("fr.po", "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"a" + utf8 + "b\"\n");
    const ToolResult imported = RunTalvane({"import", base, po, "--encoding", code_page});
    EXPECT_EQ(imported.status, 2) << Show(imported);
    EXPECT_EQ(imported.out, "");
  }
}

// A stateful encoding goes back to its initial state at the end of each
// text, or the rest of the file reads as garbage.
TEST(ExportImport, AStatefulEncodingEndsEachTextInItsInitialState) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Save\n");
  const std::string po =
      folder.Write("ja.po", "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"\xe9\x96\x8b\xe3\x81\x8f\"\n");
  const ToolResult result = RunTalvane({"import", base, po, "--encoding", "ISO-2022-JP"});
  if (result.status == 2 && result.err.find("unknown encoding") != std::string::npos) {
    GTEST_SKIP() << "no ISO-2022-JP here";
  }
  EXPECT_EQ(result.status, 0) << Show(result);
  EXPECT_EQ(Escaped(result.out), Escaped("[Menu]\n1=\x1b$B3+$/\x1b(B\n2=Save\n"));
}

// Conversions go through a buffer of a few KiB: a file or a text longer
// than that is converted whole.
TEST(ExportImport, ACodePageFileLongerThanTheConversionBuffer) {
  TempFolder folder;
  std::string base = "[Menu]\n";
  for (int id = 1; id <= 400; ++id) base += std::to_string(id) + "=caf\xe9 \xe9\xe9\xe9\xe9\xe9\xe9\xe9\xe9 text\n";
  const std::string base_path = folder.Write("base.txt", base);
  const ToolResult exported = RunTalvane({"export", base_path, "--encoding", "CP1252"});
  EXPECT_EQ(exported.status, 0) << Show(exported).substr(0, 400);
  EXPECT_NE(exported.out.find("msgctxt \"[Menu]400\"\nmsgid \"caf\xc3\xa9 "), std::string::npos);

  std::string long_text;
  for (int i = 0; i < 3000; ++i) long_text += "\xc3\xa9";
  const std::string po = folder.Write("fr.po", "msgctxt \"[Menu]2\"\nmsgid \"caf\xc3\xa9 " + long_text.substr(0, 16) +
                                                   " text\"\nmsgstr \"" + long_text + "\"\n");
  const ToolResult imported = RunTalvane({"import", base_path, po, "--encoding", "CP1252"});
  EXPECT_EQ(imported.status, 0) << Show(imported).substr(0, 400);
  EXPECT_NE(imported.out.find("\n2=" + std::string(3000, '\xe9') + "\n3=caf"), std::string::npos);
}

// The library stops reading at a NUL; whatever follows is no text of the
// file, and neither export nor import judges it.
TEST(ExportImport, BytesAfterANulAreNotJudged) {
  TempFolder folder;
  const std::string after = std::string("[Menu]\n1=Open\n\0\xff\xfe not text\n", 27);
  const std::string base = folder.Write("base.txt", after);
  const ToolResult exported = RunTalvane({"export", base});
  EXPECT_EQ(exported.status, 0) << Show(exported);
  EXPECT_NE(exported.out.find("msgid \"Open\""), std::string::npos);
  const std::string po = folder.Write("fr.po", "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n");
  const ToolResult imported = RunTalvane({"import", base, po});
  EXPECT_EQ(imported.status, 0) << Show(imported);
  EXPECT_EQ(Escaped(imported.out), Escaped(std::string("[Menu]\n1=Ouvrir\n\0\xff\xfe not text\n", 29)));
}

// ---- What is refused, and what is taken --------------------------------

// PO files as gettext's own tools write them are read, and what msgfmt
// refuses is refused.
TEST(ExportImport, PoFilesGettextWritesAndThoseItRefuses) {
  struct Case {
    const char* what;
    std::string po;
    int status;
    std::string out_or_error;  // the output, or the message after "fr.po:"
  };
  const std::vector<Case> cases{
      {"msgmerge --previous",
       "#, fuzzy\n#| msgctxt \"[Menu]1\"\n#| msgid \"Opn\"\nmsgctxt \"[Menu]1\"\nmsgid \"Open\"\n"
       "msgstr \"Ouvrir\"\n\n#~| msgid \"old\"\n#~ msgctxt \"[Menu]9\"\n#~ msgid \"o\"\n#~ msgstr \"p\"\n\n"
       "msgctxt \"[Menu]2\"\nmsgid \"Save\"\nmsgstr \"Enregistrer\"\n",
       0, "[Menu]\n1=Open\n2=Enregistrer\n"},
      {"an untouched template's header",
       "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=CHARSET\\n\"\n\n"
       "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n",
       0, "[Menu]\n1=Ouvrir\n2=Save\n"},
      {"a second msgid before msgstr", "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgid \"Save\"\nmsgstr \"Ouvrir\"\n", 2,
       "3:1: error: msgid where msgstr was expected\n"},
      {"msgstr before msgid", "msgctxt \"[Menu]1\"\nmsgstr \"Ouvrir\"\nmsgid \"Open\"\n", 2,
       "2:1: error: msgstr without msgid\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Save\n");
    const std::string po = folder.Write("fr.po", c.po);
    const ToolResult result = RunTalvane({"import", base, po});
    EXPECT_EQ(result.status, c.status) << Show(result);
    if (c.status == 0) {
      EXPECT_EQ(result.out, c.out_or_error);
      EXPECT_EQ(result.err.rfind("talvane: " + po + ": ", 0), 0U) << result.err;  // the summary alone
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, po + ":" + c.out_or_error);
    }
  }
}

// XML 1.0 cannot carry U+FFFE, U+FFFF or most control characters in any
// form: an XLIFF export that meets one writes nothing and says where it is.
TEST(ExportImport, TextsXmlCannotCarryAreRefusedWhereverTheyAre) {
  struct Case {
    const char* what;
    std::string base;
    std::string translation;  // "" for none
    std::string previous;     // "" for none
    std::string error;        // after the file's path
  };
  const std::vector<Case> cases{
      {"U+FFFF at a text's end", "[Menu]\n1=a\xef\xbf\xbf\n", "", "",
       ":2:4: error: the text of [Menu]1 holds the control character '\xef\xbf\xbf' (U+FFFF)"},
      {"U+FFFE in a translation", "[Menu]\n1=a\n", "[Menu]\n1=ab\xef\xbf\xbe\n", "",
       ":2:5: error: the translation of [Menu]1 holds the control character '\xef\xbf\xbe' (U+FFFE)"},
      {"a bell, with a text after it", "[Menu]\n1=Ring\x07 the bell\n", "", "",
       ":2:7: error: the text of [Menu]1 holds the control character (U+0007)"},
      {"a bell after a multibyte character", "[Menu]\n1=\xc3\xa9t\xc3\xa9\x07\n", "", "",
       ":2:8: error: the text of [Menu]1 holds the control character (U+0007)"},
      {"a bell in an obsolete translation", "[Menu]\n1=a\n", "[Menu]\n1=b\n2=c\x07\n", "",
       ":3:4: error: the text of [Menu]2 holds the control character (U+0007)"},
      {"a bell in an old text", "[Menu]\n1=a\n", "", "[Menu]\n1=old\x01 text\n",
       ":2:6: error: the old text of [Menu]1 holds the control character (U+0001)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    std::vector<std::string> args{"export", folder.Write("base.txt", c.base)};
    std::string blamed = args.back();
    if (!c.translation.empty()) {
      args.push_back(folder.Write("fr.txt", c.translation));
      if (c.error.find("translation") != std::string::npos || c.error.find("[Menu]2") != std::string::npos) {
        blamed = args.back();
      }
    }
    if (!c.previous.empty()) {
      args.push_back("--previous");
      args.push_back(folder.Write("old.txt", c.previous));
      blamed = args.back();
    }
    args.push_back("--format");
    args.push_back("xliff");
    const ToolResult result = RunTalvane(args);
    EXPECT_EQ(result.status, 2) << Show(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(
        Escaped(result.err),
        Escaped(blamed + c.error + ", which XML 1.0 cannot carry in any form; export to PO instead (--format po)\n"));
  }
}

// An XLIFF document that this reader cannot take whole is refused, never
// imported in part or as nothing.
TEST(ExportImport, XliffThatCannotBeReadWholeIsRefused) {
  struct Case {
    const char* what;
    std::string document;
  };
  const std::string unit1 = "<trans-unit id=\"[Menu]1\"><source>Open</source><target>Ouvrir</target></trans-unit>\n";
  const std::vector<Case> cases{
      {"XLIFF 2.0 without a namespace",
       "<?xml version=\"1.0\"?>\n<xliff version=\"2.0\" srcLang=\"en\"><file id=\"f\"><unit id=\"[Menu]1\">"
       "<segment><source>Open</source><target>Ouvrir</target></segment></unit></file></xliff>\n"},
      {"XLIFF 2.0 in its namespace",
       "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" "
       "srcLang=\"en\"><file id=\"f\"><unit id=\"[Menu]1\"><segment><source>Open</source><target>Ouvrir</target>"
       "</segment></unit></file></xliff>\n"},
      {"cut after its first unit", std::string(kXliffStart) + unit1},
      {"cut inside its second unit", std::string(kXliffStart) + unit1 + "<trans-unit id=\"[Menu]2\"><source>Sa"},
      {"not XLIFF", "<?xml version=\"1.0\"?>\n<html><body/></html>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n2=Save\n");
    const ToolResult result = RunTalvane({"import", base, folder.Write("fr.xlf", c.document)});
    EXPECT_EQ(result.status, 2) << Show(result);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(": error: "), std::string::npos) << result.err;
  }
}

// After "--", every argument is a file name, "-o" too.
TEST(ExportImport, AFileNamedLikeAnOptionAfterTheEndOfOptions) {
  TempFolder folder;
  folder.Write("-o", "[Menu]\n1=Open\n");
  folder.Write("fr.po", "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n");
  const std::string o = folder.PathOf("-o");
  // A relative "-o" is the case that matters; the path is the folder's.
  std::error_code ignored;
  const auto was = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const ToolResult exported = RunTalvane({"export", "--", "-o"});
  const ToolResult imported = RunTalvane({"import", "--", "-o", "fr.po"});
  std::filesystem::current_path(was);
  EXPECT_EQ(exported.status, 0) << Show(exported);
  EXPECT_NE(exported.out.find("# Texts of -o, to translate."), std::string::npos) << exported.out;
  EXPECT_EQ(imported.status, 0) << Show(imported);
  EXPECT_EQ(imported.out, "[Menu]\n1=Ouvrir\n");
}

// ---- Exit statuses and messages ----------------------------------------

// A unit that matches no entry makes the exit status 1, whether the result
// goes to standard output or to a file.
TEST(ExportImport, UnmatchedUnitsMakeTheStatusOneWhereverTheResultGoes) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
  const std::string po = folder.Write("fr.po",
                                      "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n\n"
                                      "msgctxt \"[Menu]9\"\nmsgid \"Gone\"\nmsgstr \"Parti\"\n");
  const std::string warning = po + ":5: warning: unit '[Menu]9' matches no entry of '" + base +
                              "'; it is not imported\n" + "talvane: " + po +
                              ": 1 imported, 0 fuzzy left out, 0 untranslated, 0 stale, 1 unmatched\n";
  const ToolResult printed = RunTalvane({"import", base, po});
  EXPECT_EQ(printed.status, 1) << Show(printed);
  EXPECT_EQ(printed.out, "[Menu]\n1=Ouvrir\n");
  EXPECT_EQ(printed.err, warning);
  const std::string out = folder.PathOf("out.txt");
  const ToolResult written = RunTalvane({"import", base, po, "-o", out});
  EXPECT_EQ(written.status, 1) << Show(written);
  EXPECT_EQ(written.err, warning);
  EXPECT_EQ(Contents(out), "[Menu]\n1=Ouvrir\n");
}

// A character the encoding lacks is named whole, by its code point.
TEST(ExportImport, ACharacterAnEncodingLacksIsNamedWhole) {
  struct Case {
    const char* text;
    const char* named;
  };
  const std::vector<Case> cases{
      {"\xce\xa9", "'\xce\xa9' (U+03A9)"},
      {"a\xe6\xbc\xa2", "'\xe6\xbc\xa2' (U+6F22)"},
      {"ok \xf0\x9f\x98\x80!", "'\xf0\x9f\x98\x80' (U+1F600)"},
      {"\xc2\x85", "(U+0085)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    TempFolder folder;
    const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
    const std::string po =
        folder.Write("fr.po", std::string("msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"") + c.text + "\"\n");
    const ToolResult result = RunTalvane({"import", base, po, "--encoding", "CP1252"});
    EXPECT_EQ(result.status, 2) << Show(result);
    EXPECT_EQ(result.err,
              po + ":3: error: the translation of [Menu]1 holds " + c.named + ", which CP1252 cannot represent\n");
  }
}

// A note is the prose line above an entry, without the spaces around it.
TEST(ExportImport, NotesLoseTheSpacesAroundThem) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n   Shown in the File menu   \n1=Open\n");
  const ToolResult po = RunTalvane({"export", base});
  EXPECT_EQ(po.status, 0) << Show(po);
  EXPECT_NE(po.out.find("\n#. Shown in the File menu\n#: "), std::string::npos) << po.out;
  const ToolResult xliff = RunTalvane({"export", base, "--format", "xliff"});
  EXPECT_EQ(xliff.status, 0) << Show(xliff);
  EXPECT_NE(xliff.out.find("<note from=\"developer\">Shown in the File menu</note>"), std::string::npos) << xliff.out;
}

}  // namespace
