// A default text is read no further than what fits in the buffer: at most
// capacity - 1 bytes, and not past its terminator. The defaults here end
// where readable memory ends, at the end of a page that an inaccessible
// page follows and at the end of a heap block (which AddressSanitizer
// guards), so that a read of one byte more faults or is reported.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

// A readable page followed by one that may not be touched.
class GuardedPage {
 public:
  GuardedPage() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* const mapping = mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return;
    start_ = static_cast<char*>(mapping);
    if (mprotect(start_ + size_, size_, PROT_NONE) != 0) {
      munmap(start_, 2 * size_);
      start_ = nullptr;
    }
  }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;
  ~GuardedPage() {
    if (start_ != nullptr) munmap(start_, 2 * size_);
  }

  bool ok() const noexcept { return start_ != nullptr; }
  std::size_t size() const noexcept { return size_; }
  // The first byte that may not be touched.
  char* end() const noexcept { return start_ + size_; }

  // Places `bytes` so that their last byte is the page's last, and returns
  // where they start.
  char* PlaceAtEnd(const std::string& bytes) const {
    char* const at = end() - bytes.size();
    std::memcpy(at, bytes.data(), bytes.size());
    return at;
  }

 private:
  std::size_t size_;
  char* start_ = nullptr;
};

class DefaultReads : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = folder_.LoadText("[Menu]\n1=Open\n");
    ASSERT_NE(handle_, nullptr);
  }
  TalvaneHandle handle() const { return handle_.get(); }

  // Asks for a missing entry with `default_text` and expects the first
  // capacity - 1 bytes of `text` (the bytes at default_text) in the buffer.
  void ExpectDefaultCopied(const char* default_text, const std::string& text, std::uint32_t capacity) {
    SCOPED_TRACE(std::to_string(text.size()) + " bytes, capacity " + std::to_string(capacity));
    SentinelBuffer buffer(text.size() + 8);
    EXPECT_EQ(GetResourceString(handle(), "Menu", 2, buffer.data(), capacity, default_text), 0);
    EXPECT_TRUE(HoldsExactly(buffer, Terminated(std::string_view(text).substr(0, capacity - 1))));
  }

 private:
  TempFolder folder_;
  Handle handle_;
};

const std::size_t kLengths[] = {1, 7, 8, 15, 16, 17, 31, 64, 100, 1000};

std::string TextOf(std::size_t length) {
  std::string text(length, 'x');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// No terminator before the guard: the capacity alone bounds the read.
TEST_F(DefaultReads, DefaultAtTheEndOfAPageIsReadNoFurtherThanFits) {
  const GuardedPage page;
  ASSERT_TRUE(page.ok());
  for (const std::size_t length : kLengths) {
    const std::string text = TextOf(length);
    const char* const at = page.PlaceAtEnd(text);
    for (const std::size_t capacity : {length + 1, length, std::size_t{2}, std::size_t{1}}) {
      ExpectDefaultCopied(at, text, static_cast<std::uint32_t>(capacity));
    }
  }
}

// The terminator is the page's last byte: however large the capacity, the
// read stops there.
TEST_F(DefaultReads, DefaultEndingAtAPageEndIsReadNoFurtherThanItsTerminator) {
  const GuardedPage page;
  ASSERT_TRUE(page.ok());
  for (const std::size_t length : kLengths) {
    const std::string text = TextOf(length);
    const char* const at = page.PlaceAtEnd(Terminated(text));
    for (const std::uint32_t capacity : {static_cast<std::uint32_t>(length + 1), UINT32_MAX}) {
      ExpectDefaultCopied(at, text, capacity);
    }
  }
}

// The buffer in the same last page, starting before the default or inside
// it: the copy overwrites bytes of the default as it goes, and still reads
// no more of it than fits.
TEST_F(DefaultReads, DefaultOverlappingTheBufferAtAPageEnd) {
  const GuardedPage page;
  ASSERT_TRUE(page.ok());
  for (const std::size_t length : kLengths) {
    for (const std::ptrdiff_t buffer_from_default : {std::ptrdiff_t{-3}, std::ptrdiff_t{1}}) {
      const std::string text = TextOf(length);
      char* const region = page.end() - length - 3;  // three bytes, then the default
      std::memset(region, kSentinel, 3);
      char* const at = page.PlaceAtEnd(text);
      char* const buffer = at + buffer_from_default;
      // No more than the default's bytes and the terminator, and no more
      // than the page holds.
      const auto capacity = static_cast<std::uint32_t>(
          std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(length) + 1, page.end() - buffer));
      SCOPED_TRACE(std::to_string(length) + " bytes, buffer at " + std::to_string(buffer_from_default) + ", capacity " +
                   std::to_string(capacity));
      std::string expected = std::string(3, kSentinel) + text;
      if (capacity != 0) {
        const std::string fits = Terminated(std::string_view(text).substr(0, capacity - 1));
        expected.replace(static_cast<std::size_t>(buffer - region), fits.size(), fits);
      }
      EXPECT_EQ(GetResourceString(handle(), "Menu", 2, buffer, capacity, at), 0);
      EXPECT_EQ(Escaped(std::string_view(region, expected.size())), Escaped(expected));
    }
  }
}

// A heap block of exactly the default's bytes, no terminator.
TEST_F(DefaultReads, DefaultAtTheEndOfAHeapBlockIsReadNoFurtherThanFits) {
  for (const std::size_t length : kLengths) {
    const std::string text = TextOf(length);
    const auto block = std::make_unique<char[]>(length);
    std::memcpy(block.get(), text.data(), length);
    for (const std::size_t capacity : {length + 1, length, std::size_t{1}}) {
      ExpectDefaultCopied(block.get(), text, static_cast<std::uint32_t>(capacity));
    }
  }
}

}  // namespace
}  // namespace talvane_test
