// The code pages of export and import (--encoding): which bytes each reads,
// which characters it writes and as what, the same on Linux and under Wine.
// code_page_table.txt beside this file is the table both builds must
// produce; TALVANE_UPDATE_GOLDEN=1 rewrites it (read the diff before
// committing it).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "talvane_test_support.h"
#include "text/resource_encoding.h"

namespace {

using talvane_cli::ResourceEncoding;
using talvane_test::RunTalvane;
using talvane_test::TempFolder;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

std::string Utf8(std::uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The code points of `utf8`, as U+XXXX words.
std::string CodePoints(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    char word[16];
    std::snprintf(word, sizeof word, "%s%04X", out.empty() ? "" : "+", static_cast<unsigned>(code));
    out += word;
    i += length;
  }
  return out;
}

// A base of one entry, and a PO that translates it as `text`.
struct Translated {
  std::string base;
  std::string po;
};
Translated Translate(const std::string& base_text, const std::string& translation) {
  return {"[Menu]\n1=" + base_text + "\n",
          "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
          "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"" +
              translation + "\"\n"};
}

// `talvane import` of `translation` onto a base whose text is "Open".
talvane_test::ToolResult Import(const TempFolder& folder, const std::string& encoding, const std::string& translation) {
  const Translated files = Translate("Open", translation);
  const std::string base = folder.Write("base.txt", files.base);
  const std::string po = folder.Write("fr.po", files.po);
  return RunTalvane({"import", base, po, "--encoding", encoding});
}

TEST(CodePages, ExportedAndImportedUnchangedComeBackByteForByte) {
  // Texts that the code page reads one way and would write another: CP1258
  // with its combining marks apart (a + grave, e + circumflex + acute), and
  // the characters that CP932 and CP950 hold twice (the bytes that a text
  // written anew would not get).
  struct Case {
    const char* encoding;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"CP1258", "a\xCC"},   {"CP1258", "Vi\xEA\xECt"},     {"CP932", "\xED\x40"},
      {"CP932", "\x87\x90"}, {"CP932", "\xFA\x4A\xEE\xE0"}, {"CP950", "\xA2\xA4"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::string base = folder.Write("base.txt", "[Menu]\n1=" + c.text + "\n2=x\n");
    const std::string po = folder.PathOf("fr.po");
    const std::string out = folder.PathOf("out.txt");
    // The base as its own translation: every msgstr is its msgid.
    const auto exported = RunTalvane({"export", base, base, "--encoding", c.encoding, "-o", po});
    ASSERT_EQ(exported.status, 0) << c.encoding << ' ' << Hex(c.text) << ": " << exported.err;
    const auto imported = RunTalvane({"import", base, po, "--encoding", c.encoding, "-o", out});
    ASSERT_EQ(imported.status, 0) << c.encoding << ' ' << Hex(c.text) << ": " << imported.err;
    EXPECT_EQ(Hex(Contents(out)), Hex(Contents(base))) << c.encoding << ' ' << Hex(c.text);
  }
}

TEST(CodePages, ACharacterThatWouldComeBackAsAnotherIsRefused) {
  // Each would be written as the bytes of a look-alike (¥ as the backslash,
  // — as ―, 〜 as ～): refused, as the code page does not hold it.
  TempFolder folder;
  for (const char* encoding : {"CP932", "SHIFT_JIS"}) {
    for (const char* character : {"¥100", "—", "〜", "¢", "£", "¬", "‖", "−", "‾"}) {
      const auto result = Import(folder, encoding, character);
      EXPECT_EQ(result.status, 2) << encoding << ' ' << character << ": " << Hex(result.out);
      EXPECT_NE(result.err.find("which " + std::string(encoding) + " cannot represent"), std::string::npos)
          << encoding << ' ' << character << ": " << result.err;
    }
  }
  // What the code page does hold: the fullwidth forms, and in SHIFT_JIS
  // (CP932 by another name) 0x5C is the backslash.
  for (const auto& [character, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"＼～￠￡￢－", "815F81608191819281CA817C"}, {"\\\\100~", "5C3130307E"}}) {
    for (const char* encoding : {"CP932", "SHIFT_JIS"}) {
      const auto result = Import(folder, encoding, character);
      EXPECT_EQ(result.status, 0) << encoding << ' ' << character << ": " << result.err;
      EXPECT_EQ(Hex(result.out), Hex("[Menu]\n1=") + bytes + "0A") << encoding << ' ' << character;
    }
  }
}

TEST(CodePages, Cp1258WritesAPrecomposedCharacterAsItsMarksApart) {
  // Vietnamese as Poedit writes it (precomposed) goes into CP1258 as the
  // code page spells it: the letter, then the tone mark.
  TempFolder folder;
  const auto result = Import(folder, "CP1258", "Tiếng Việt");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Hex(result.out), Hex("[Menu]\n1=Ti\xEA\xECng Vi\xEA\xF2t\n"));
}

TEST(CodePages, NamesAreThoseOfTheTableAndNoOther) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=\x80\n");
  for (const char* name : {"CP1252", "cp1252", "windows-1252", "WINDOWS-1252", "1252", "MS-ANSI"}) {
    const auto result = RunTalvane({"export", base, "--encoding", name});
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    EXPECT_NE(result.out.find("msgid \"\xE2\x82\xAC\""), std::string::npos) << name;
  }
  // 0x81 is no character of CP1252, by any of its names.
  const std::string hole = folder.Write("hole.txt", "[Menu]\n1=\x81\n");
  for (const char* name : {"CP1252", "1252", "windows-1252"}) {
    const auto result = RunTalvane({"export", hole, "--encoding", name});
    EXPECT_EQ(result.status, 2) << name;
    EXPECT_NE(result.err.find("byte 0x81 is not a character"), std::string::npos) << name << ": " << result.err;
  }
  // A suffix that lets a converter replace or drop characters names no code
  // page; neither does an encoding the tool has no table of.
  for (const char* name : {"CP1252//TRANSLIT", "CP1252//IGNORE", "UTF-8//IGNORE", "cp1252//translit", "EBCDIC-US"}) {
    const auto result = RunTalvane({"export", base, "--encoding", name});
    EXPECT_EQ(result.status, 2) << name;
    EXPECT_NE(result.err.find("unknown encoding"), std::string::npos) << name << ": " << result.err;
  }
  // 65001 is UTF-8, characters of three and four bytes included.
  const std::string utf8 = folder.Write("utf8.txt", "[Menu]\n1=\xE6\x97\xA5\xF0\x9F\x8E\x89\n");
  for (const char* name : {"65001", "CP65001", "utf-8", "UTF8"}) {
    const auto result = RunTalvane({"export", utf8, "--encoding", name});
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    EXPECT_NE(result.out.find("msgid \"\xE6\x97\xA5\xF0\x9F\x8E\x89\""), std::string::npos) << name;
  }
}

TEST(CodePages, WhatIsNotUtf8IsNeverWritten) {
  // A stray continuation byte is no U+00A9, and a cut character no letter.
  for (const char* name : {"CP1252", "CP932", "ISO-8859-1"}) {
    const auto encoding = ResourceEncoding::Open(name);
    ASSERT_TRUE(encoding) << name;
    for (const std::string& text : {std::string("a\xA9"), std::string("a\xC3"), std::string("a\xF8\x88\x80\x80\x80")}) {
      std::string bytes;
      EXPECT_EQ(encoding->Encode(text, &bytes), std::optional<std::size_t>(1)) << name << ' ' << Hex(text);
    }
  }
}

// The code pages of the table, by the names their sections have in
// code_page_table.txt.
const char* const kCodePages[] = {
    "CP874",      "CP1250",     "CP1251",      "CP1252",      "CP1253",     "CP1254",     "CP1255",
    "CP1256",     "CP1257",     "CP1258",      "CP932",       "CP936",      "CP949",      "CP950",
    "ISO-8859-1", "ISO-8859-2", "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5", "ISO-8859-6", "ISO-8859-7",
    "ISO-8859-8", "ISO-8859-9", "ISO-8859-13", "ISO-8859-15", "KOI8-R",     "KOI8-U",     "US-ASCII",
};

// A 64-bit FNV-1a of everything fed to it: the full tables, too long to
// keep as text, are compared by their digest.
struct Digest {
  std::uint64_t value = 14695981039346656037ull;
  void Add(std::string_view text) {
    for (const char c : text) value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  std::string Text() const {
    char text[24];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
    return text;
  }
};

// What `encoding` makes of `bytes`: the code points, or "--".
std::string Read(const ResourceEncoding& encoding, std::string_view bytes) {
  std::string utf8;
  if (encoding.Decode(bytes, &utf8)) return "--";
  return CodePoints(utf8);
}
// The table of one code page: each byte; for a double-byte code page each
// lead byte with a sample of second bytes, and every pair by its digest;
// and every character of the Basic Multilingual Plane and a few beyond,
// written, by its digest, with the characters that come back otherwise
// than as themselves listed. Also holds the code page to its promises: what
// is read is written back as it was read, and what is written is read back
// as itself (or, CP1255 and CP1258, as its canonical decomposition).
std::string TableOf(const char* name) {
  const auto encoding = ResourceEncoding::Open(name);
  if (!encoding) return std::string(name) + " unknown\n";
  std::ostringstream out;
  std::vector<unsigned> leads;
  for (unsigned row = 0; row < 256; row += 16) {
    out << name << ' ' << Hex(std::string(1, static_cast<char>(row))) << ':';
    for (unsigned byte = row; byte < row + 16; ++byte) {
      const std::string one(1, static_cast<char>(byte));
      std::string read = Read(*encoding, one);
      if (read != "--") {
        // A byte read is written back as itself, in every code page.
        std::string utf8;
        std::string again;
        encoding->Decode(one, &utf8);
        EXPECT_FALSE(encoding->Encode(utf8, &again)) << name << ' ' << Hex(one) << " is read but not written";
        EXPECT_EQ(Hex(again), Hex(one)) << name;
      } else {
        // A lead byte: one that begins a character with some second byte.
        for (unsigned trail = 0x40; trail < 0x100; ++trail) {
          if (Read(*encoding, one + static_cast<char>(trail)) != "--") {
            read = "lead";
            leads.push_back(byte);
            break;
          }
        }
      }
      out << ' ' << read;
    }
    out << '\n';
  }
  Digest pairs;
  unsigned pair_count = 0;
  for (const unsigned lead : leads) {
    out << name << ' ' << Hex(std::string(1, static_cast<char>(lead))) << "xx:";
    for (unsigned trail = 0; trail < 256; ++trail) {
      const std::string two{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string read = Read(*encoding, two);
      pairs.Add(Hex(two) + read + "\n");
      if (read != "--") {
        ++pair_count;
        std::string utf8;
        encoding->Decode(two, &utf8);
        std::string again;
        EXPECT_FALSE(encoding->Encode(utf8, &again)) << name << ' ' << Hex(two) << " is read but not written";
        EXPECT_EQ(Read(*encoding, again), read) << name << ' ' << Hex(two);
      }
      if (trail == 0x40 || trail == 0x5C || trail == 0x7E || trail == 0x7F || trail == 0x80 || trail == 0xA1 ||
          trail == 0xFE) {
        out << ' ' << read;
      }
    }
    out << '\n';
  }
  if (!leads.empty()) out << name << " pairs: " << pair_count << " read, digest " << pairs.Text() << '\n';
  Digest written;
  unsigned written_count = 0;
  std::string respelt;
  for (std::uint32_t code = 0x80; code < 0x10100; ++code) {
    if (code >= 0xD800 && code < 0xE000) continue;
    const std::string utf8 = Utf8(code);
    std::string bytes;
    const bool refused = encoding->Encode(utf8, &bytes).has_value();
    written.Add(Hex(utf8) + (refused ? "--" : Hex(bytes)) + "\n");
    if (refused) continue;
    ++written_count;
    std::string back;
    EXPECT_FALSE(encoding->Decode(bytes, &back)) << name << " writes U+" << CodePoints(utf8) << " as unreadable bytes";
    if (back != utf8) respelt += ' ' + CodePoints(utf8) + '=' + CodePoints(back);
  }
  out << name << " characters: " << written_count << " written, digest " << written.Text() << '\n';
  // A few by name: the euro, look-alikes, letters with marks, characters
  // held twice, and one beyond the Basic Multilingual Plane.
  out << name << " writes:";
  for (const std::uint32_t code : {0x20ACu, 0x00A5u, 0x2014u, 0x301Cu, 0x203Eu, 0x2016u, 0x00C4u, 0x0151u, 0x1EBFu,
                                   0x03A9u, 0x05BAu, 0x2550u, 0x7E8Au, 0x2252u, 0xFF5Eu, 0x1F389u}) {
    std::string bytes;
    const std::string utf8 = Utf8(code);
    out << ' ' << CodePoints(utf8) << '=' << (encoding->Encode(utf8, &bytes) ? "--" : Hex(bytes));
  }
  out << '\n';
  if (!respelt.empty()) out << name << " written apart:" << respelt << '\n';
  return out.str();
}

TEST(CodePages, EveryBuildHoldsTheSameTable) {
  std::string table;
  for (const char* name : kCodePages) table += TableOf(name);
  const std::string path = std::string(TALVANE_SOURCE_DIR) + "/tests/tool/code_page_table.txt";
  const char* update = std::getenv("TALVANE_UPDATE_GOLDEN");
  if (update != nullptr && *update != '\0') {
    std::ofstream(path, std::ios::binary) << table;
    GTEST_SKIP() << "rewrote " << path;
  }
  const std::string expected = Contents(path);
  ASSERT_FALSE(expected.empty()) << "cannot read " << path;
  // Line by line, each by its name (the words before the ':'), so that a
  // difference names its code page and bytes.
  const auto lines = [](const std::string& text) {
    std::map<std::string, std::string> named;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) named[line.substr(0, line.find(':'))] = line;
    return named;
  };
  const auto got = lines(table);
  const auto want = lines(expected);
  int differences = 0;
  for (const auto& [name, line] : want) {
    const auto found = got.find(name);
    const std::string other = found == got.end() ? "(nothing)" : found->second;
    if (other != line && ++differences <= 20) ADD_FAILURE() << "expected: " << line << "\n     got: " << other;
  }
  for (const auto& [name, line] : got) {
    if (want.count(name) == 0 && ++differences <= 20) ADD_FAILURE() << "not expected: " << line;
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
