// Hostile lookups on an ordinary handle: megabyte arguments, capacities far
// beyond the text, arguments that share the buffer, and null arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

// Each test starts from a freshly loaded file with three sections: an ordinary one, one with an
// empty name and one whose name is a mebibyte long. The tests go through GetResourceString on that
// handle and check two things: the result, 1 for a found entry and 0 otherwise, and the exact
// bytes left in the buffer.
class HostileLookups : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = folder_.LoadText("[Menu]\n1=Open\n[]\n1=empty name\n[" + long_name_ + "]\n1=long name\n");
    ASSERT_NE(handle_, nullptr);
  }
  // Order matters: members are destroyed in reverse, so the handle goes before the folder that
  // holds its file.
  const TempFolder folder_;
  const std::string long_name_ = std::string(1 << 20, 'L');
  Handle handle_;
};

TEST_F(HostileLookups, SectionArgumentOfAMegabyte) {
  const std::string spaces(1 << 20, ' ');
  struct Case {
    std::string section;
    std::string want;
  };
  // These pin how a section is matched: case is ignored and spaces around the name are dropped,
  // but a tab is not, and a name one byte too long or too short misses. Spaces alone come down to
  // the empty name.
  const std::vector<Case> cases = {
      {std::string(1 << 20, 'm'), "<none>"},
      {long_name_, "long name"},
      {std::string(1 << 20, 'l'), "long name"},
      {spaces + long_name_ + spaces, "long name"},
      {long_name_ + "L", "<none>"},
      {long_name_.substr(1), "<none>"},
      {spaces, "empty name"},
      {spaces + "MENU" + spaces, "Open"},
      {spaces + "\t" + spaces, "<none>"},
  };
  for (const Case& c : cases) {
    // The longest answer, "empty name", takes 11 bytes with its NUL, so a capacity of 12 cuts
    // nothing.
    SentinelBuffer buffer(16);
    const std::int32_t found = GetResourceString(handle_.get(), c.section.c_str(), 1, buffer.data(), 12, "<none>");
    EXPECT_EQ(found, c.want == "<none>" ? 0 : 1) << c.want;
    EXPECT_TRUE(HoldsExactly(buffer, Terminated(c.want)));
  }
}

// The capacity is the host's word, and only the bytes the copy rule names
// are written, however large it says the buffer is.
TEST_F(HostileLookups, CapacityFarLargerThanTheText) {
  SentinelBuffer buffer(64);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 1, buffer.data(), UINT32_MAX, "?"), 1);
  EXPECT_TRUE(HoldsExactly(buffer, Terminated("Open")));
  // The default takes 10 bytes with its NUL and so covers the 5 left by "Open".
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, buffer.data(), UINT32_MAX, "a default"), 0);
  EXPECT_TRUE(HoldsExactly(buffer, Terminated("a default")));
}

TEST_F(HostileLookups, DefaultTextOfAMegabyte) {
  const std::string long_default(1 << 20, 'd');
  SentinelBuffer small(16);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 9, small.data(), 8, long_default.c_str()), 0);
  // Capacity counts the NUL: 8 leaves room for 7 bytes of text.
  EXPECT_TRUE(HoldsExactly(small, std::string(7, 'd') + '\0'));

  SentinelBuffer whole(long_default.size() + 8);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 9, whole.data(), UINT32_MAX, long_default.c_str()), 0);
  EXPECT_TRUE(HoldsExactly(whole, Terminated(long_default)));
}

// A host may hand the buffer itself in as the section or the default.
TEST_F(HostileLookups, ArgumentsThatShareTheBuffer) {
  char buffer[16] = " menu ";
  // The answer overwrites the section name, so the lookup must be finished with the name before
  // the copy starts.
  EXPECT_EQ(GetResourceString(handle_.get(), buffer, 1, buffer, sizeof buffer, "?"), 1);
  EXPECT_STREQ(buffer, "Open");
  std::strcpy(buffer, "fallback");
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, buffer, sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer, "fallback");
  // Source and destination are the same, and capacity 4 cuts the text in place to 3 bytes and a
  // NUL.
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, buffer, 4, buffer), 0);
  EXPECT_STREQ(buffer, "fal");
}

TEST_F(HostileLookups, NullArgumentsWriteNothing) {
  SentinelBuffer buffer(16);
  // A null buffer still gets the found result, whatever the capacity.
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 1, nullptr, 100, "?"), 1);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, nullptr, UINT32_MAX, "?"), 0);
  EXPECT_EQ(GetResourceString(handle_.get(), nullptr, 1, buffer.data(), 16, "?"), 0);
  EXPECT_EQ(GetResourceString(nullptr, "Menu", 1, buffer.data(), 16, "?"), 0);
  EXPECT_EQ(GetResourceString(handle_.get(), "Menu", 2, buffer.data(), 16, nullptr), 0);
  // One check covers the three calls above that were given this buffer: not even a NUL was
  // written.
  EXPECT_TRUE(HoldsExactly(buffer, ""));
  ReleaseTalvane(nullptr);
  EXPECT_EQ(InitTalvane(nullptr), nullptr);
}

}  // namespace
}  // namespace talvane_test
