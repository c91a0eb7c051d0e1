/*
 * Formats numbers and buffers bytes on their way to a C stream. A failed write sets failed_ for
 * good, so a later Flush still reports it.
 */
#include "report/output.h"

#include <charconv>

namespace talvane_cli {

Output& Output::operator<<(std::uint64_t number) {
  // The largest 64-bit number has 20 digits; to_chars adds no terminator.
  char digits[20];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  Write(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  return *this;
}

void FileOutput::Write(std::string_view bytes) {
  // Flushing first keeps older bytes ahead of a large block written directly.
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    return;
  }
  buffer_.append(bytes);
}

bool FileOutput::Flush() {
  if (!buffer_.empty()) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  if (std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace talvane_cli
