// Huge files: a 100 MB line, text or section name, and a million headers.
// The handle answers by the rules however large a line, a name or a text
// is, and however many headers there are; a load that grew worse than
// linearly would show as this test's timeout.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

constexpr std::size_t k100MB = 100u << 20;

// The copy of a found text of `length` bytes at capacities that fit it and cut it.
void ExpectLongTextCopies(TalvaneHandle handle, const char* section, char byte, std::size_t length) {
  std::string buffer(length + 2, kSentinel);
  ASSERT_EQ(GetResourceString(handle, section, 1, buffer.data(), static_cast<std::uint32_t>(buffer.size()), "?"), 1);
  EXPECT_EQ(buffer.find_first_not_of(byte), length);
  EXPECT_EQ(buffer[length], '\0');
  EXPECT_EQ(buffer[length + 1], kSentinel);

  SentinelBuffer cut(8);
  EXPECT_EQ(GetResourceString(handle, section, 1, cut.data(), 5, "?"), 1);
  EXPECT_TRUE(HoldsExactly(cut, std::string(4, byte) + '\0'));
}

TEST(HugeFiles, OneLineOf100MBWithoutAHeaderLoadsEmpty) {
  const TempFolder folder;
  // Lines that make each scan of the line walk run to the very end.
  for (const char byte : {'x', ' ', '=', '['}) {
    SCOPED_TRACE(std::string("a line of '") + byte + "'");
    const Handle handle = folder.LoadText(std::string(k100MB, byte));
    ASSERT_NE(handle, nullptr);
    SentinelBuffer buffer(8);
    EXPECT_EQ(GetResourceString(handle.get(), "", 0, buffer.data(), 8, nullptr), 0);
    EXPECT_EQ(GetResourceString(handle.get(), "x", 0, buffer.data(), 8, nullptr), 0);
    EXPECT_TRUE(HoldsExactly(buffer, ""));
  }
}

TEST(HugeFiles, EntryTextOf100MB) {
  const TempFolder folder;
  const Handle handle = folder.LoadText("[Big]\n1=" + std::string(k100MB, 't'));
  ASSERT_NE(handle, nullptr);
  ExpectLongTextCopies(handle.get(), "big", 't', k100MB);
}

TEST(HugeFiles, HeaderNameOf100MB) {
  const TempFolder folder;
  const std::string name(k100MB, 'N');
  const Handle handle = folder.LoadText("[" + name + "]   \r\n1=found\n");
  ASSERT_NE(handle, nullptr);
  std::string lower(k100MB, 'n');
  SentinelBuffer buffer(8);
  EXPECT_EQ(GetResourceString(handle.get(), lower.c_str(), 1, buffer.data(), 8, "?"), 1);
  EXPECT_TRUE(HoldsExactly(buffer, Terminated("found")));
  lower.back() = 'x';  // one byte off at the very end
  EXPECT_EQ(GetResourceString(handle.get(), lower.c_str(), 1, nullptr, 0, nullptr), 0);
}

TEST(HugeFiles, AMillionHeaders) {
  constexpr int kHeaders = 1'000'000;
  struct Case {
    const char* name;
    std::function<std::string(int)> header;                    // the lines for header i
    std::function<std::optional<std::string>(int)> text_of_1;  // what section "s<i>" id 1 finds
  };
  const std::vector<Case> cases = {
      {"distinct headers, no entries", [](int i) { return "[s" + std::to_string(i) + "]\n"; },
       [](int) { return std::optional<std::string>(); }},
      {"distinct headers, one entry each",
       [](int i) { return "[S" + std::to_string(i) + "]\n1=text " + std::to_string(i) + "\n"; },
       [](int i) { return std::optional<std::string>("text " + std::to_string(i)); }},
      {"one header a million times", [](int i) { return "[s0]\r\n1=" + std::to_string(i) + "\r\n"; },
       [](int i) { return i == 0 ? std::optional<std::string>("0") : std::nullopt; }},
  };
  const TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file;
    for (int i = 0; i < kHeaders; ++i) file += c.header(i);
    const Handle handle = folder.LoadText(file);
    ASSERT_NE(handle, nullptr);
    for (int i = 0; i < kHeaders; i += 9973) {
      std::string section = "s";
      section += std::to_string(i);
      const std::optional<std::string> want = c.text_of_1(i);
      char buffer[32];
      ASSERT_EQ(GetResourceString(handle.get(), section.c_str(), 1, buffer, sizeof buffer, "<none>"), want ? 1 : 0)
          << section;
      EXPECT_EQ(std::string(buffer), want.value_or("<none>")) << section;
    }
  }
}

}  // namespace
}  // namespace talvane_test
