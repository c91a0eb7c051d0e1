// GetResourceString: the copy rule, the default text, and null arguments.
// Every buffer starts full of the sentinel byte, so each case states the
// exact bytes written and sees that not one more was touched.
#include <cstdint>
#include <string>
#include <vector>

#include "talvane_test_support.h"

namespace talvane_test {
namespace {

constexpr std::uint32_t kBufferSize = 16;

class Lookup : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = folder_.LoadText("[Menu]\n1=Open\n5=\n[]\n1=Nameless\n");
    ASSERT_NE(handle_, nullptr);
  }
  TalvaneHandle handle() const { return handle_.get(); }

 private:
  TempFolder folder_;
  Handle handle_;
};

struct CopyCase {
  const char* name;
  std::uint32_t id;  // 1 finds "Open", 2 finds nothing
  std::uint32_t capacity;
  const char* default_text;
  std::int32_t result;
  std::string written;  // the exact bytes from the buffer's start
};

// Through the whole range of the cut: text shorter than, equal to and
// longer than what fits, for a found text and for a default alike.
const std::vector<CopyCase> kCopyCases = {
    {"FoundFits", 1, 16, "?", 1, std::string("Open\0", 5)},
    {"FoundExactFit", 1, 5, "?", 1, std::string("Open\0", 5)},
    {"FoundCutByOne", 1, 4, "?", 1, std::string("Ope\0", 4)},
    {"FoundCutToTheTerminator", 1, 1, "?", 1, std::string("\0", 1)},
    {"FoundCapacityZero", 1, 0, "?", 1, ""},
    {"DefaultFits", 2, 16, "?", 0, std::string("?\0", 2)},
    {"DefaultExactFit", 2, 8, "Missing", 0, std::string("Missing\0", 8)},
    {"DefaultCut", 2, 4, "Missing", 0, std::string("Mis\0", 4)},
    {"DefaultCutToTheTerminator", 2, 1, "Missing", 0, std::string("\0", 1)},
    {"DefaultCapacityZero", 2, 0, "Missing", 0, ""},
    {"EmptyDefault", 2, 16, "", 0, std::string("\0", 1)},
    {"NullDefaultLeavesTheBuffer", 2, 16, nullptr, 0, ""},
    {"EmptyValue", 5, 16, "?", 1, std::string("\0", 1)},
};

TEST_F(Lookup, CopyRule) {
  for (const CopyCase& c : kCopyCases) {
    SCOPED_TRACE(c.name);
    SentinelBuffer buffer(kBufferSize);
    EXPECT_EQ(GetResourceString(handle(), "Menu", c.id, buffer.data(), c.capacity, c.default_text), c.result);
    EXPECT_TRUE(HoldsExactly(buffer, c.written));
  }
}

TEST_F(Lookup, NullHandleOrSectionWritesNothing) {
  SentinelBuffer buffer(kBufferSize);
  EXPECT_EQ(GetResourceString(nullptr, "Menu", 1, buffer.data(), kBufferSize, "?"), 0);
  EXPECT_EQ(GetResourceString(handle(), nullptr, 1, buffer.data(), kBufferSize, "?"), 0);
  EXPECT_EQ(GetResourceString(nullptr, nullptr, 1, buffer.data(), kBufferSize, nullptr), 0);
  EXPECT_TRUE(HoldsExactly(buffer, ""));
}

TEST_F(Lookup, NullBufferStillTellsFoundFromMissing) {
  EXPECT_EQ(GetResourceString(handle(), "Menu", 1, nullptr, kBufferSize, "?"), 1);
  EXPECT_EQ(GetResourceString(handle(), "Menu", 2, nullptr, kBufferSize, "?"), 0);
  EXPECT_EQ(GetResourceString(handle(), "Menu", 1, nullptr, 0, nullptr), 1);
}

TEST_F(Lookup, EmptyOrBlankSectionIsTheEmptyName) {
  for (const char* section : {"", " ", "    "}) {
    SCOPED_TRACE(std::string("section \"") + section + "\"");
    SentinelBuffer buffer(kBufferSize);
    EXPECT_EQ(GetResourceString(handle(), section, 1, buffer.data(), kBufferSize, "?"), 1);
    EXPECT_TRUE(HoldsExactly(buffer, Terminated("Nameless")));
  }
}

// The library reads the section and default only up to their terminators
// and keeps no pointer to them: the host may reuse its strings at once.
TEST_F(Lookup, ArgumentsAreLeftAsTheyWere) {
  char section[] = "  MENU  ";
  char default_text[] = "Fallback";
  SentinelBuffer buffer(kBufferSize);
  EXPECT_EQ(GetResourceString(handle(), section, 1, buffer.data(), kBufferSize, default_text), 1);
  EXPECT_EQ(GetResourceString(handle(), section, 9, buffer.data(), kBufferSize, default_text), 0);
  EXPECT_STREQ(section, "  MENU  ");
  EXPECT_STREQ(default_text, "Fallback");
}

// A default far longer than the buffer is cut like any text, and is read
// no further than the cut needs.
TEST_F(Lookup, LongDefaultIsCut) {
  const std::string long_default(1 << 20, 'd');
  SentinelBuffer buffer(kBufferSize);
  EXPECT_EQ(GetResourceString(handle(), "Menu", 2, buffer.data(), 8, long_default.c_str()), 0);
  EXPECT_TRUE(HoldsExactly(buffer, Terminated("ddddddd")));
}

// A host may hand in a default that shares bytes with its buffer, starting
// before the buffer, at it or inside it. The buffer then holds what a copy
// of the default made beforehand would have given; every byte after the
// terminator, the rest of the default among them, keeps its contents.
TEST_F(Lookup, DefaultThatOverlapsTheBuffer) {
  const std::string text = "ABCDEFGHIJKLM";  // distinct bytes, so a byte read after it was written shows
  constexpr std::size_t kBufferAt = 24;
  // From a default that ends just before the buffer to one that starts
  // just past the text's length into it.
  for (std::size_t text_at = kBufferAt - text.size() - 1; text_at <= kBufferAt + text.size() + 1; ++text_at) {
    // Capacities that cut the text (up to its length) and that do not.
    for (const std::uint32_t capacity : {1u, 2u, 5u, 13u, 14u, 15u, 30u}) {
      SCOPED_TRACE("default at byte " + std::to_string(text_at) + ", buffer at byte " + std::to_string(kBufferAt) +
                   ", capacity " + std::to_string(capacity));
      std::string area(64, kSentinel);
      area.replace(text_at, text.size() + 1, text.c_str(), text.size() + 1);
      std::string expected = area;
      const std::string fits = text.substr(0, capacity - 1);
      expected.replace(kBufferAt, fits.size() + 1, fits.c_str(), fits.size() + 1);

      EXPECT_EQ(GetResourceString(handle(), "Menu", 2, area.data() + kBufferAt, capacity, area.data() + text_at), 0);
      EXPECT_EQ(Escaped(area), Escaped(expected));
    }
  }
  // The default one byte before the buffer, which a forward byte copy
  // would smear into "fffffffff".
  char buffer[16] = "fallback";
  EXPECT_EQ(GetResourceString(handle(), "Menu", 2, buffer + 1, 15, buffer), 0);
  EXPECT_STREQ(buffer, "ffallback");
}

TEST_F(Lookup, SectionOfAMegabyteFindsNothing) {
  const std::string section = "  " + std::string(1 << 20, 'M') + "  ";
  SentinelBuffer buffer(kBufferSize);
  EXPECT_EQ(GetResourceString(handle(), section.c_str(), 1, buffer.data(), kBufferSize, "?"), 0);
  EXPECT_TRUE(HoldsExactly(buffer, Terminated("?")));
}

// Each handle owns its own table: loading, looking up and releasing one
// never shows in another.
TEST(Handles, AreIndependent) {
  const TempFolder folder;
  Handle first = folder.LoadText("[Menu]\n1=First\n", "first.txt");
  Handle second = folder.LoadText("[Menu]\n1=Second\n", "second.txt");
  Handle again = folder.LoadText("[Menu]\n1=First\n", "first.txt");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(first.get(), again.get());
  first.reset();

  SentinelBuffer from_second(kBufferSize);
  EXPECT_EQ(GetResourceString(second.get(), "Menu", 1, from_second.data(), kBufferSize, "?"), 1);
  EXPECT_TRUE(HoldsExactly(from_second, Terminated("Second")));
  SentinelBuffer from_again(kBufferSize);
  EXPECT_EQ(GetResourceString(again.get(), "menu", 1, from_again.data(), kBufferSize, "?"), 1);
  EXPECT_TRUE(HoldsExactly(from_again, Terminated("First")));
}

// The table holds its own copies: the file may change or go once loaded.
TEST(Handles, OutliveTheirFile) {
  const TempFolder folder;
  const std::string path = folder.Write("resources.txt", "[Menu]\n1=Open\n");
  Handle handle = Load(path);
  ASSERT_NE(handle, nullptr);
  folder.Write("resources.txt", "[Menu]\n1=Changed\n");
  std::filesystem::remove(path);

  SentinelBuffer buffer(kBufferSize);
  EXPECT_EQ(GetResourceString(handle.get(), "Menu", 1, buffer.data(), kBufferSize, "?"), 1);
  EXPECT_TRUE(HoldsExactly(buffer, Terminated("Open")));
}

TEST(Handles, ReleaseOfNullIsHarmless) { ReleaseTalvane(nullptr); }

}  // namespace
}  // namespace talvane_test
