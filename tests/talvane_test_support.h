// What the suites that test Talvane through its C interface share: a
// temporary folder per test, handles that release themselves, and buffers
// pre-filled with a sentinel byte, so that a test sees exactly which bytes a
// call wrote and which it left alone.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "talvane.h"

namespace talvane_test {

// The byte every buffer holds before a call; a call that writes it back
// would go unseen, so no text in the suites contains it.
inline constexpr char kSentinel = static_cast<char>(0xA5);

// Owns a handle and releases it.
struct HandleRelease {
  void operator()(TalvaneHandle handle) const noexcept { ReleaseTalvane(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<TalvaneHandle>, HandleRelease>;

inline Handle Load(const std::string& path) { return Handle(InitTalvane(path.c_str())); }

// A folder of its own for one test, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    const std::filesystem::path base = testing::TempDir();
    std::random_device seed;
    // create_directory fails on a name that exists, so two test processes
    // (or two build trees running at once) never share a folder.
    for (unsigned attempt = 0;; ++attempt) {
      path_ = base / ("talvane-test-" + std::to_string(seed()) + "-" + std::to_string(attempt));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  std::string path() const { return path_.string(); }

  // Writes `bytes` as they are (no line-end translation) and returns the path.
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    EXPECT_TRUE(out) << "cannot write " << path;
    return path;
  }

  Handle LoadText(std::string_view bytes, const std::string& name = "resources.txt") const {
    return Load(Write(name, bytes));
  }

 private:
  std::filesystem::path path_;
};

// Bytes for people: printable ASCII as it is, everything else escaped.
inline std::string Escaped(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// A buffer filled with the sentinel byte.
class SentinelBuffer {
 public:
  explicit SentinelBuffer(std::size_t size) : bytes_(size, kSentinel) {}
  char* data() noexcept { return bytes_.data(); }
  std::size_t size() const noexcept { return bytes_.size(); }
  const std::string& bytes() const noexcept { return bytes_; }

 private:
  std::string bytes_;
};

// Whether `buffer` holds `written` at its start and the sentinel in every
// byte after it. HoldsExactly(buffer, "") says nothing was written.
inline testing::AssertionResult HoldsExactly(const SentinelBuffer& buffer, std::string_view written) {
  std::string expected(written);
  if (expected.size() > buffer.size()) {
    return testing::AssertionFailure() << "expected " << expected.size() << " bytes in a buffer of " << buffer.size();
  }
  expected.resize(buffer.size(), kSentinel);
  const std::string& got = buffer.bytes();
  if (got == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (got[at] == expected[at]) ++at;
  const std::size_t from = at < 16 ? 0 : at - 16;
  return testing::AssertionFailure() << "first difference at byte " << at << " of " << buffer.size() << " ("
                                     << written.size() << " bytes were to be written)\n  expected: "
                                     << Escaped(std::string_view(expected).substr(from, 48))
                                     << "\n  got:      " << Escaped(std::string_view(got).substr(from, 48))
                                     << "\n  (both from byte " << from << ")";
}

// `text` and its terminator, as the copy rule writes them.
inline std::string Terminated(std::string_view text) {
  std::string out(text);
  out += '\0';
  return out;
}

}  // namespace talvane_test
