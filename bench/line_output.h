// Buffered output of a generated file with the chosen line end; remembers
// the first failure. A line may be written whole (Line) or in pieces
// (Append, then EndLine), so that a line of any length needs no buffer of
// its size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace talvane_bench {

class LineOutput {
 public:
  LineOutput(std::FILE* file, bool crlf) : file_(file), eol_(crlf ? "\r\n" : "\n") { buffer_.reserve(kFlushAt + 4096); }
  ~LineOutput() { Flush(); }
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  void Append(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void EndLine() { Append(eol_); }
  void Line(std::string_view text) {
    buffer_.append(text);
    EndLine();
  }
  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    bytes_ += buffer_.size();
    buffer_.clear();
  }
  bool failed() const { return failed_; }
  // Bytes written so far, the buffered ones included.
  std::uint64_t bytes() const { return bytes_ + buffer_.size(); }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  std::FILE* file_;
  std::string_view eol_;
  std::string buffer_;
  std::uint64_t bytes_ = 0;
  bool failed_ = false;
};

}  // namespace talvane_bench
