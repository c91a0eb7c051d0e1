// Output: where a command writes its bytes.
//
// Commands write through this rather than through iostreams or printf, so
// that nothing is ever formatted by a locale and every byte comes out as it
// was given: numbers are printed with std::to_chars, texts are copied.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace talvane_cli {

class Output {
 public:
  virtual ~Output() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Pushes out what is buffered. Returns false if any write failed.
  virtual bool Flush() = 0;

  Output& operator<<(std::string_view bytes) {
    Write(bytes);
    return *this;
  }
  Output& operator<<(char c) {
    Write(std::string_view(&c, 1));
    return *this;
  }
  Output& operator<<(std::uint64_t number);
  Output& operator<<(std::uint32_t number) { return *this << static_cast<std::uint64_t>(number); }
};

// Discards everything.
class NullOutput final : public Output {
 public:
  void Write(std::string_view) override {}
  bool Flush() override { return true; }
};

// A C stream, with a buffer of its own so that a dump of millions of lines
// costs few system calls.
class FileOutput final : public Output {
 public:
  // The buffer is taken whole at once: writes into it never ask for
  // memory, so that output can still be closed when memory has run out.
  explicit FileOutput(std::FILE* file) : file_(file) { buffer_.reserve(kBufferSize); }
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  ~FileOutput() override { Flush(); }

  void Write(std::string_view bytes) override;
  bool Flush() override;

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  std::FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

// Everything in memory: for tests, and for a message made before it is
// written.
class StringOutput final : public Output {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  bool Flush() override { return true; }
  const std::string& text() const noexcept { return text_; }
  void Clear() noexcept { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace talvane_cli
