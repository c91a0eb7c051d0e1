// The tool's text answers (tools/text/): what is valid UTF-8, where it
// first fails, what a character decodes to, the byte-order marks, ASCII
// case and the hexadecimal spellings of messages. UTF-16 detection has its
// table in hostile_input_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/ascii.h"
#include "text/bom.h"
#include "text/hex.h"
#include "text/utf8.h"

namespace {

using talvane_cli::DecodeUtf8Character;
using talvane_cli::FirstInvalidUtf8;
using talvane_cli::SurveyUtf8;
using talvane_cli::Utf8CharacterLength;

constexpr std::size_t kNone = std::string_view::npos;

// Every edge of validity: the first and last of each length, the overlong
// forms, the surrogates, the end of Unicode, lone and missing
// continuations. `first_invalid` is FirstInvalidUtf8's answer.
TEST(Utf8, ValidityAtEveryEdge) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t first_invalid;
  };
  const std::vector<Case> cases{
      {"empty", "", kNone},
      {"ASCII with a NUL", std::string("a\0b", 3), kNone},
      {"U+0080, the first of two bytes", "\xC2\x80", kNone},
      {"U+07FF, the last of two", "\xDF\xBF", kNone},
      {"U+0800, the first of three", "\xE0\xA0\x80", kNone},
      {"U+D7FF, below the surrogates", "\xED\x9F\xBF", kNone},
      {"U+E000, above them", "\xEE\x80\x80", kNone},
      {"U+FFFF", "\xEF\xBF\xBF", kNone},
      {"U+10000, the first of four", "\xF0\x90\x80\x80", kNone},
      {"U+10FFFF, the last of all", "\xF4\x8F\xBF\xBF", kNone},
      {"overlong 2-byte (C0 AF, a slash)", "a\xC0\xAF", 1},
      {"overlong 2-byte (C1 BF)", "\xC1\xBF", 0},
      {"overlong 3-byte (E0 9F BF)", "ab\xE0\x9F\xBF", 2},
      {"overlong 3-byte NUL (E0 80 80)", "\xE0\x80\x80", 0},
      {"overlong 4-byte (F0 8F BF BF)", "\xF0\x8F\xBF\xBF", 0},
      {"surrogate D800 (ED A0 80)", "x\xED\xA0\x80", 1},
      {"surrogate DFFF (ED BF BF)", "\xED\xBF\xBF", 0},
      {"a surrogate pair as two", "\xED\xA0\xBD\xED\xB8\x89", 0},
      {"past U+10FFFF (F4 90 80 80)", "\xF4\x90\x80\x80", 0},
      {"lead F5", "\xF5\x80\x80\x80", 0},
      {"byte FF", "ok\xFF", 2},
      {"lone continuation", "\x80", 0},
      {"continuation after a whole character", "\xC3\xA9\xA9", 2},
      {"truncated 2-byte at the end", "abc\xC3", 3},
      {"truncated 3-byte at the end", "abc\xE2\x82", 3},
      {"truncated 4-byte at the end", "abc\xF0\x9F\x8E", 3},
      {"a lead and ASCII",
       "\xC3"
       "a",
       0},
      {"a 3-byte lead whose third byte is no continuation",
       "\xE2\x82"
       "a",
       0},
      {"Latin-1 after valid UTF-8", "\xC3\xA9t\xE9", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FirstInvalidUtf8(c.bytes), c.first_invalid);
    EXPECT_EQ(talvane_cli::IsValidUtf8(c.bytes), c.first_invalid == kNone);
    const auto survey = SurveyUtf8(c.bytes);
    EXPECT_EQ(survey.invalid, c.first_invalid != kNone);
    if (c.first_invalid != kNone) {
      EXPECT_EQ(Utf8CharacterLength(std::string_view(c.bytes).substr(c.first_invalid)), 0u);
    }
  }
}

TEST(Utf8, SurveySaysWhetherAnyCharacterHasSeveralBytes) {
  EXPECT_FALSE(SurveyUtf8("plain").multibyte);
  EXPECT_TRUE(SurveyUtf8("caf\xC3\xA9").multibyte);
  const auto both = SurveyUtf8("\xE9 then \xC3\xA9");
  EXPECT_TRUE(both.multibyte);
  EXPECT_TRUE(both.invalid);
}

// Decoding one character, and encoding it back; a byte that starts no
// valid character is taken alone, as its value.
TEST(Utf8, DecodesOneCharacterAndEncodesItBack) {
  struct Case {
    std::string bytes;
    std::uint32_t code;
    std::size_t length;
  };
  const std::vector<Case> cases{
      {"A", 0x41, 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xEF\xBF\xBE", 0xFFFE, 3},
      {"\xF0\x9F\x8E\x89", 0x1F389, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const auto decoded = DecodeUtf8Character(c.bytes + "rest");
    EXPECT_EQ(decoded.code, c.code);
    EXPECT_EQ(decoded.length, c.length);
    std::string encoded;
    talvane_cli::AppendUtf8(c.code, &encoded);
    EXPECT_EQ(encoded, c.bytes);
  }
  for (const std::string_view invalid : {"\xE9xx", "\xED\xA0\x80", "\xC3", "\x80"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(invalid)));
    const auto decoded = DecodeUtf8Character(invalid);
    EXPECT_EQ(decoded.code, static_cast<unsigned char>(invalid[0]));
    EXPECT_EQ(decoded.length, 1u);
  }
}

TEST(ByteOrderMark, OnlyAtTheStartAndWhole) {
  using talvane_cli::SkipUtf8ByteOrderMark;
  using talvane_cli::StartsWithUtf16ByteOrderMark;
  using talvane_cli::StartsWithUtf8ByteOrderMark;
  EXPECT_TRUE(StartsWithUtf8ByteOrderMark("\xEF\xBB\xBF[Menu]"));
  EXPECT_FALSE(StartsWithUtf8ByteOrderMark("\xEF\xBB"));
  EXPECT_FALSE(StartsWithUtf8ByteOrderMark(" \xEF\xBB\xBF"));
  EXPECT_EQ(SkipUtf8ByteOrderMark("\xEF\xBB\xBF\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");  // one mark only
  EXPECT_EQ(SkipUtf8ByteOrderMark("\xEF\xBB"), "\xEF\xBB");
  EXPECT_TRUE(StartsWithUtf16ByteOrderMark("\xFF\xFE["));
  EXPECT_TRUE(StartsWithUtf16ByteOrderMark("\xFE\xFF"));
  EXPECT_FALSE(StartsWithUtf16ByteOrderMark("\xFF"));
  EXPECT_FALSE(StartsWithUtf16ByteOrderMark("\xFE\xFE"));
}

TEST(Ascii, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(talvane_cli::ToAsciiUpper("utf-8 cp1252 \xC3\xA9z{@`"), "UTF-8 CP1252 \xC3\xA9Z{@`");
  EXPECT_TRUE(talvane_cli::EqualsIgnoringAsciiCase("Windows-1252", "WINDOWS-1252"));
  EXPECT_FALSE(talvane_cli::EqualsIgnoringAsciiCase("UTF-8", "UTF-"));
  EXPECT_FALSE(talvane_cli::EqualsIgnoringAsciiCase("\xC3\xA9", "\xC3\x89"));  // é and É: not ASCII
  EXPECT_FALSE(talvane_cli::EqualsIgnoringAsciiCase("@", "`"));                // 0x40 and 0x60
}

// One spelling each: a byte as 0xHH in capitals, a code point with at
// least four digits and no more than it needs.
TEST(Hex, ByteAndCodePointSpellings) {
  EXPECT_EQ(talvane_cli::HexByte(0x00), "0x00");
  EXPECT_EQ(talvane_cli::HexByte(0x8D), "0x8D");
  EXPECT_EQ(talvane_cli::HexByte(0xFF), "0xFF");
  EXPECT_EQ(talvane_cli::CodePointName(0x7), "U+0007");
  EXPECT_EQ(talvane_cli::CodePointName(0xE9), "U+00E9");
  EXPECT_EQ(talvane_cli::CodePointName(0xFFFF), "U+FFFF");
  EXPECT_EQ(talvane_cli::CodePointName(0x10000), "U+10000");
  EXPECT_EQ(talvane_cli::CodePointName(0x1F389), "U+1F389");
  EXPECT_EQ(talvane_cli::CodePointName(0x10FFFF), "U+10FFFF");
}

}  // namespace
