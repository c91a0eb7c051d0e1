#include "resource/file_source.h"

#include <cstdint>
#include <cstring>

#include "loader/read_file.h"

namespace talvane_cli {

talvane::LoadStatus FileSource::Read(talvane::ByteBuffer* out) {
  if (!is_stdin()) return talvane::ReadWholeFile(argument_.c_str(), files_, out);
  *out = talvane::ByteBuffer();
  if (!read_) {
    if (in_ == nullptr) return talvane::LoadStatus::kOpenError;
    char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in_)) != 0) {
      kept_.append(chunk, got);
      // The same limit as for a file: texts are addressed in 32 bits.
      if (kept_.size() > UINT32_MAX) return talvane::LoadStatus::kTooLarge;
    }
    if (std::ferror(in_)) return talvane::LoadStatus::kReadError;
    read_ = true;
  }
  if (!out->Allocate(kept_.size())) return talvane::LoadStatus::kOutOfMemory;
  if (!kept_.empty()) std::memcpy(out->data(), kept_.data(), kept_.size());
  return talvane::LoadStatus::kOk;
}

}  // namespace talvane_cli
