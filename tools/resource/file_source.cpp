/*
 * Hands out a file's bytes as often as asked. Read goes to the file layer each time for a path;
 * standard input and FIFOs give their bytes only once, so ReadStream keeps them in kept_ and later
 * calls copy from there.
 */
#include "resource/file_source.h"

#include <cstdint>
#include <cstring>

#include "loader/read_file.h"
#include "system/standard_streams.h"

namespace talvane_cli {

talvane::LoadStatus FileSource::ReadStream(const char* path) {
  std::FILE* stream = in_;
  if (path != nullptr) stream = std::fopen(path, "rb");
  if (stream == nullptr) return talvane::LoadStatus::kOpenError;
  talvane::LoadStatus status = talvane::LoadStatus::kOk;
  char chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stream)) != 0) {
    kept_.append(chunk, got);
    // The same limit as for a file: texts are addressed in 32 bits.
    if (kept_.size() > UINT32_MAX) {
      status = talvane::LoadStatus::kTooLarge;
      break;
    }
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (status == talvane::LoadStatus::kOk && std::ferror(stream)) status = talvane::LoadStatus::kReadError;
  // Only a stream opened here is closed; in_ belongs to the caller.
  if (path != nullptr) static_cast<void>(std::fclose(stream));
  read_ = status == talvane::LoadStatus::kOk;
  // A partial read is dropped, and its memory with it.
  if (!read_) kept_ = std::string();
  return status;
}

talvane::LoadStatus FileSource::Read(talvane::ByteBuffer* out) {
  *out = talvane::ByteBuffer();
  if (!read_) {
    if (!is_stdin()) {
      const talvane::LoadStatus status = talvane::ReadWholeFile(argument_.c_str(), files_, out);
      // A FIFO is read as a stream, where the library refuses to wait on one.
      if (status != talvane::LoadStatus::kNotRegularFile || !IsFifo(argument_)) return status;
    }
    if (const auto status = ReadStream(is_stdin() ? nullptr : argument_.c_str()); status != talvane::LoadStatus::kOk) {
      return status;
    }
  }
  if (!out->Allocate(kept_.size())) return talvane::LoadStatus::kOutOfMemory;
  // memcpy must not be given a null pointer even for zero bytes, so empty input skips it.
  if (!kept_.empty()) std::memcpy(out->data(), kept_.data(), kept_.size());
  return talvane::LoadStatus::kOk;
}

}  // namespace talvane_cli
