// What a resource file serves, rule by rule of the format: lines and line
// ends, headers, entry lines, ids, the end of the text, and the key rule
// that joins section names and ids. Each case is a file and the lookups it
// must answer (file_cases.h); every case also runs against the model.
#include <string>
#include <vector>

#include "file_cases.h"

namespace talvane_test {
namespace {

using std::string_literals::operator""s;

// Files that hold a NUL carry the s suffix, because a plain literal would end at that NUL and the
// bytes after it would never be written. In ByteOrderMarkHidesTheFirstHeader the first line does
// not start with "[", so it is no header, and 1=Lost then comes before any section and is dropped.
const std::vector<FileCase> kLineCases = {
    {"LfCrAndCrLfReadAlike",
     "[Menu]\n1=Open\r2=Save\r\n3=Quit\n\r4=Help",
     {{"Menu", 1, "Open"}, {"Menu", 2, "Save"}, {"Menu", 3, "Quit"}, {"Menu", 4, "Help"}}},
    {"RunsOfLineEndsAreOneCut", "\r\n\r\n[Menu]\r\r\r\n\n\n1=Open\n\n\n", {{"Menu", 1, "Open"}}},
    {"LastLineWithoutLineEnd", "[Menu]\n1=Open", {{"Menu", 1, "Open"}}},
    {"LeadingSpacesAreSkipped", "   [Menu]\n   1=Open\n      \n2=Save", {{"Menu", 1, "Open"}, {"Menu", 2, "Save"}}},
    {"NulEndsTheText",
     "[Menu]\n1=Open\n2=Sa\0ve\n3=Quit\n"s,
     {{"Menu", 1, "Open"}, {"Menu", 2, "Sa"}, {"Menu", 3, std::nullopt}}},
    {"NulInTheHeaderLine", "[Menu]\n1=Open\n[Ot\0her]\n1=x\n"s, {{"Menu", 1, "Open"}, {"Ot", 1, std::nullopt}}},
    {"NulFirst", "\0[Menu]\n1=Open\n"s, {{"Menu", 1, std::nullopt}}},
    {"NoHeaderMeansNoEntries", "1=Open\nMenu=1\n", {{"", 1, std::nullopt}, {"Menu", 1, std::nullopt}}},
    {"LinesBeforeTheFirstHeaderAreIgnored",
     "1=Lost\n[Menu]\n2=Kept\n",
     {{"Menu", 1, std::nullopt}, {"Menu", 2, "Kept"}}},
    {"ByteOrderMarkHidesTheFirstHeader",
     "\xEF\xBB\xBF[Menu]\n1=Lost\n[Help]\n1=Kept\n",
     {{"Menu", 1, std::nullopt}, {"\xEF\xBB\xBF[Menu", 1, std::nullopt}, {"Help", 1, "Kept"}}},
};
// Names must differ within one list, since googletest aborts when two parameters of an
// instantiation share a name; the prefix, here Lines, keeps the lists apart.
INSTANTIATE_TEST_SUITE_P(Lines, FileCases, testing::ValuesIn(kLineCases), FileCaseName);

// A header starts with "[" and ends with "]" once spaces, but not tabs, are skipped at both ends;
// the name is all that lies between, so [a]b] gives "a]b". A line that fails this is judged as an
// entry: "\t[x]=y" has the id text "\t[x]", which reads as 0. The name " Menu " in
// SpacesInsideBracketsBelongToTheName cannot be reached, because a lookup trims its own spaces and
// the header does not.
const std::vector<FileCase> kHeaderCases = {
    {"SpacesAroundHeader", "  [Menu]  \n1=Open\n", {{"Menu", 1, "Open"}}},
    {"SpacesInsideBracketsBelongToTheName",
     "[ Menu ]\n1=Open\n",
     {{"Menu", 1, std::nullopt}, {" Menu ", 1, std::nullopt}}},
    {"InnerSpaceBelongsToTheName", "[Main Menu]\n1=Open\n", {{"Main Menu", 1, "Open"}, {"  main menu  ", 1, "Open"}}},
    {"EqualsInHeaderIsPartOfTheName", "[a=b]\n1=x\n", {{"a=b", 1, "x"}, {"a", 1, std::nullopt}}},
    {"BracketsInsideTheName", "[[x]]\n1=y\n[a]b]\n2=z\n", {{"[x]", 1, "y"}, {"a]b", 2, "z"}}},
    {"EmptyName", "[]\n1=Empty\n", {{"", 1, "Empty"}, {"   ", 1, "Empty"}}},
    {"UnclosedHeaderIsNoHeader",
     "[Menu]\n1=Open\n[Other\n2=Two\nOther]\n3=Three\n",
     {{"Menu", 2, "Two"}, {"Menu", 3, "Three"}, {"Other", 2, std::nullopt}, {"[Other", 2, std::nullopt}}},
    {"TabBeforeHeaderIsNoHeader", "[Menu]\n\t[Other]\n1=Open\n", {{"Menu", 1, "Open"}, {"Other", 1, std::nullopt}}},
    {"TabBeforeHeaderWithEqualsIsAnEntry", "[Menu]\n\t[x]=y\n", {{"Menu", 0, "y"}}},
    {"TabAfterHeaderIsNoHeader", "[Menu]\n[Main]\t\n1=Open\n", {{"Menu", 1, "Open"}, {"Main", 1, std::nullopt}}},
    {"RemarkAfterHeaderIsNoHeader", "[Menu]\n[Main] ; top\n1=Open\n", {{"Menu", 1, "Open"}, {"Main", 1, std::nullopt}}},
    {"BrokenFirstHeaderLosesEntries",
     "[Main] ; top\n1=Lost\n[Menu]\n1=Open\n",
     {{"Main", 1, std::nullopt}, {"Menu", 1, "Open"}}},
    {"HeaderWithEqualsIsNeverAnEntry",
     "[Menu]\n1=Open\n[x=1]\n",
     {{"Menu", 0, std::nullopt}, {"x=1", 1, std::nullopt}}},
    {"LoneBracketLines", "[\n1=a\n]\n[Menu]\n[\n]\n2=b\n", {{"Menu", 2, "b"}, {"", 1, std::nullopt}}},
    {"SectionsReopenedAccumulate",
     "[Menu]\n1=Open\n[Help]\n1=About\n[menu]\n2=Save\n1=Again\n",
     {{"Menu", 1, "Open"}, {"Menu", 2, "Save"}, {"Help", 1, "About"}}},
};
INSTANTIATE_TEST_SUITE_P(Headers, FileCases, testing::ValuesIn(kHeaderCases), FileCaseName);

// The first "=" splits a line, and the text after it is kept byte for byte: x=1=2 has id text "x",
// read as 0, and value "1=2". In RemarkWithEqualsIsAnEntry both remarks therefore get id 0, and
// "b" is served because it came first.
const std::vector<FileCase> kEntryCases = {
    {"ValueKeepsItsSpaces", "[Menu]\n5 = Open \n", {{"Menu", 5, " Open "}}},
    {"ValueKeepsFurtherEquals", "[Menu]\nx=1=2\n3==\n", {{"Menu", 0, "1=2"}, {"Menu", 3, "="}}},
    {"EmptyIdText", "[Menu]\n=text\n", {{"Menu", 0, "text"}}},
    {"EmptyValue", "[Menu]\n5=\n", {{"Menu", 5, ""}}},
    {"RemarkWithEqualsIsAnEntry", "[Menu]\n; a=b\n# c=d\n", {{"Menu", 0, "b"}}},
    {"LineWithoutEqualsIsIgnored", "[Menu]\n; note\nOpen\n1=Open\n", {{"Menu", 0, std::nullopt}, {"Menu", 1, "Open"}}},
    {"TabsAndHighBytesInValues", "[Menu]\n1=\tA\xC3\xA9\xFF\t\n", {{"Menu", 1, "\tA\xC3\xA9\xFF\t"}}},
    {"FirstEntryWins", "[Menu]\n3=Open\n3=Close\n03=Again\n", {{"Menu", 3, "Open"}}},
    {"FirstEntryWinsAcrossSections", "[Menu]\n1=Open\n[menu]\n1=Quit\n", {{"Menu", 1, "Open"}}},
    {"FirstEntryWinsEvenWhenEmpty", "[Menu]\n1=\n1=Open\n", {{"Menu", 1, ""}}},
};
INSTANTIATE_TEST_SUITE_P(Entries, FileCases, testing::ValuesIn(kEntryCases), FileCaseName);

// Ids are taken modulo 2^32 and reading stops at the first byte that is no digit. So -4294967295
// becomes 4294967296 - 4294967295 = 1, and twenty nines, 10^20 - 1, leave 1661992959. In
// FiveToEightDigits the last line, 12345x, reads as 12345 again, so "c" must lose to "five".
const std::vector<FileCase> kIdCases = {
    {"Decimal", "[S]\n12=a\n", {{"S", 12, "a"}}},
    {"TrailingTextIsDropped", "[S]\n 12 apples=a\n", {{"S", 12, "a"}}},
    {"LeadingZeros", "[S]\n007=Seven\n", {{"S", 7, "Seven"}}},
    {"LettersGiveZero", "[S]\nabc=a\n", {{"S", 0, "a"}}},
    {"PlusSign", "[S]\n+5=a\n", {{"S", 5, "a"}}},
    {"MinusOneIsTheLargestId", "[S]\n-1=Last\n", {{"S", 4294967295u, "Last"}}},
    {"MinusWraps", "[S]\n-4294967295=One\n-0=Zero\n", {{"S", 1, "One"}, {"S", 0, "Zero"}}},
    {"LargestId", "[S]\n4294967295=Max\n", {{"S", 4294967295u, "Max"}}},
    {"TwoToThe32WrapsToZero", "[S]\n4294967296=Zero\n4294967297=One\n", {{"S", 0, "Zero"}, {"S", 1, "One"}}},
    {"ManyDigitsWrap", "[S]\n99999999999999999999=a\n", {{"S", 1661992959u, "a"}}},
    {"TabBeforeIdIsSkipped", "[S]\n\t5=x\n", {{"S", 5, "x"}}},
    {"AllWhiteSpaceBeforeIdIsSkipped", "[S]\n \t\v\f5=x\n", {{"S", 5, "x"}}},
    {"NoWhiteSpaceAfterTheSign", "[S]\n- 5=x\n", {{"S", 0, "x"}, {"S", 5, std::nullopt}}},
    {"OneSignOnly", "[S]\n+-5=x\n", {{"S", 0, "x"}}},
    {"FiveToEightDigits",
     "[S]\n12345=five\n87654321=eight\n123456789=nine\n1234x678=a\n9x876=b\n12345x=c\n",
     {{"S", 12345, "five"}, {"S", 87654321, "eight"}, {"S", 123456789, "nine"}, {"S", 1234, "a"}, {"S", 9, "b"}}},
    {"LongIdTextIsUsedWhole", "[S]\n                    0000000000000000000042=x\n", {{"S", 42, "x"}}},
};
INSTANTIATE_TEST_SUITE_P(Ids, FileCases, testing::ValuesIn(kIdCases), FileCaseName);

// UnderscoreInNames guards the join: "a_1" with 2 and "a" with 12 must stay two keys, as a_1_2 and
// a_12 do. Folding goes byte by byte and touches only A to Z, so \x41 folds even after \x82, while
// \xC4 and \xE4 stay different.
const std::vector<FileCase> kKeyCases = {
    {"SectionNamesIgnoreAsciiCase",
     "[Menu]\n3=Open\n",
     {{"Menu", 3, "Open"}, {"MENU", 3, "Open"}, {"menu", 3, "Open"}}},
    {"HeaderCaseDoesNotMatter", "[MeNu]\n3=Open\n", {{"menu", 3, "Open"}, {"mEnU", 3, "Open"}}},
    {"OnlyAsciiCapitalsFold", "[\xC4pfel]\n1=a\n", {{"\xC4pfel", 1, "a"}, {"\xE4pfel", 1, std::nullopt}}},
    {"CapitalAsSecondByteOfDoubleByteCharacterFolds",
     "[\x82\x41]\n1=a\n",
     {{"\x82\x61", 1, "a"}, {"\x82\x41", 1, "a"}}},
    {"UnderscoreInNames",
     "[a_1]\n2=x\n[a]\n12=y\n",
     {{"a_1", 2, "x"}, {"a", 12, "y"}, {"a_1", 12, std::nullopt}, {"a", 2, std::nullopt}}},
    {"IdZero", "[name]\n0=Zero\n", {{"name", 0, "Zero"}}},
    {"LookupTrimsOnlySpaces",
     "[Menu]\n1=Open\n",
     {{"  MENU  ", 1, "Open"}, {"Menu\t", 1, std::nullopt}, {"\tMenu", 1, std::nullopt}, {"Me nu", 1, std::nullopt}}},
    {"TabInHeaderName", "[Menu\t]\n1=Open\n", {{"Menu\t", 1, "Open"}, {"Menu", 1, std::nullopt}}},
};
INSTANTIATE_TEST_SUITE_P(Keys, FileCases, testing::ValuesIn(kKeyCases), FileCaseName);

// Names, keys and id texts have no length limit: each is used whole, so
// long names that differ only near their end stay distinct.
std::string Long(char fill, std::size_t n, const std::string& tail = "") { return std::string(n, fill) + tail; }

// In KeyLongerThan255 the name, an underscore and ten digits make 261 bytes. The second probe,
// 429496729, is the same id without its last digit, so it would hit if the key were cut short or
// compared only in part.
const std::vector<FileCase> kLongCases = {
    {"NameOf255", "[" + Long('a', 255) + "]\n1=x\n", {{Long('A', 255), 1, "x"}, {Long('a', 254), 1, std::nullopt}}},
    {"NamesLongerThan255DifferAtTheEnd",
     "[" + Long('a', 300, "1") + "]\n1=one\n[" + Long('a', 300, "2") + "]\n1=two\n",
     {{Long('a', 300, "1"), 1, "one"},
      {Long('A', 300, "2"), 1, "two"},
      {Long('a', 300), 1, std::nullopt},
      {Long('a', 255), 1, std::nullopt}}},
    {"KeyLongerThan255",
     "[" + Long('b', 250) + "]\n4294967295=max\n",
     {{Long('b', 250), 4294967295u, "max"}, {Long('b', 250), 429496729u, std::nullopt}}},
    {"NameOfAMegabyte", "[" + Long('c', 1 << 20) + "]\n7=big\n", {{Long('C', 1 << 20), 7, "big"}}},
    {"IdTextLongerThan11",
     "[S]\n" + Long('0', 5000, "13") + "=x\n" + Long(' ', 20, "14") + "=y\n",
     {{"S", 13, "x"}, {"S", 14, "y"}}},
    {"ValueOfAMegabyte",
     "[S]\n1=" + Long('v', 1 << 20) + "\n2=after\n",
     {{"S", 1, Long('v', 1 << 20)}, {"S", 2, "after"}}},
};
INSTANTIATE_TEST_SUITE_P(LongTexts, FileCases, testing::ValuesIn(kLongCases), FileCaseName);

// The loader reads a file in blocks of a few dozen bytes and stretches of a
// few kilobytes. Entries of every length from 0 to 300 bytes put line ends,
// "=" signs and id texts at every offset of a block and across a dozen
// stretch edges; a NUL far into the file must still end the text there.
// Lines of 7 bytes, a length prime to every power of two, put an "=" and a
// line end on the first and the last byte of some stretch, whatever size a
// stretch has; a line end or "=" missed anywhere loses an entry.
std::string ValueOf(std::size_t length) {
  // The 13 bytes include "=" and spaces, so a value that is split again or trimmed shows up as a
  // wrong text.
  static const std::string kPattern = "Text = more, ";
  std::string value;
  for (std::size_t i = 0; i < length; ++i) value += kPattern[i % kPattern.size()];
  return value;
}

// Every form must read back as `id`. The test for 5 comes first, so 35 gets spaces and no zeros,
// while 7 becomes "0000000007".
std::string IdTextOf(std::uint32_t id) {
  if (id % 5 == 0) return "  " + std::to_string(id);         // leading spaces
  if (id % 7 == 0) return "000000000" + std::to_string(id);  // more digits than a word holds
  return std::to_string(id);
}

// The last id, included in the loop, so there are 301 entries; an id is also the length of its
// value.
constexpr std::uint32_t kEdgeEntries = 300;
// Must be no larger than kEdgeEntries, or the index into before_nul below runs past its end, and
// larger than 10, so that the NUL falls inside this entry's value.
constexpr std::uint32_t kEntryCutByNul = 200;

std::vector<FileCase> MakeEdgeCases() {
  std::string file = "[Edges]\r\n";
  std::size_t nul_at = 0;
  std::vector<Probe> all, before_nul;
  for (std::uint32_t id = 0; id <= kEdgeEntries; ++id) {
    file += IdTextOf(id) + "=";
    // Taken after the "=" and before the value, so the NUL lands on the value's eleventh byte and
    // ten bytes survive.
    if (id == kEntryCutByNul) nul_at = file.size() + 10;
    file += ValueOf(id) + (id % 3 == 0 ? "\n" : "\r\n");
    all.push_back({"Edges", id, ValueOf(id)});
    // Ids start at 0 and go up by one, so a probe's index is its id; the assignment after the loop
    // relies on that.
    before_nul.push_back({"Edges", id, id < kEntryCutByNul ? std::optional(ValueOf(id)) : std::nullopt});
  }
  std::string cut = file;
  // Overwrites a byte instead of inserting one, so every other byte keeps its offset from the
  // whole file.
  cut[nul_at] = '\0';
  // The loop expected no entry here, but the cut one is still served. Its text is ValueOf(10),
  // "Text = mor", because a shorter value is always the start of a longer one.
  before_nul[kEntryCutByNul].text = ValueOf(10);
  std::string sevens = "[Sevens]\n";
  std::vector<Probe> seven_probes;
  // Four digits, "=", a letter and "\n" make 7 bytes, as in 1000=m; an id below 1000 or above 9999
  // would break that length.
  for (std::uint32_t id = 1000; id <= 9999; ++id) {
    // Neighbouring ids get different letters, so a lookup that slips by one line fails.
    const char letter = static_cast<char>('a' + id % 26);
    sevens += std::to_string(id) + "=" + letter + "\n";
    seven_probes.push_back({"Sevens", id, std::string(1, letter)});
  }
  return {{"EntriesOfEveryLength", file, all},
          {"NulFarIntoTheFile", cut, before_nul},
          {"SevenByteLinesOverManyEdges", sevens, seven_probes}};
}
INSTANTIATE_TEST_SUITE_P(Edges, FileCases, testing::ValuesIn(MakeEdgeCases()), FileCaseName);

}  // namespace
}  // namespace talvane_test
