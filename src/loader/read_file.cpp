#include "loader/read_file.h"

#include <cstdint>
#include <utility>

namespace talvane {
namespace {

// Closes the file on every way out.
class OpenFile {
 public:
  OpenFile(FileLayer& files, FileLayer::Handle handle) noexcept : files_(files), handle_(handle) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { files_.Close(handle_); }
  FileLayer::Handle handle() const noexcept { return handle_; }

 private:
  FileLayer& files_;
  FileLayer::Handle handle_;
};

}  // namespace

LoadStatus ReadWholeFile(const char* path, FileLayer& files, ByteBuffer* out) noexcept {
  *out = ByteBuffer();
  FileLayer::Handle handle{};
  if (const LoadStatus opened = files.Open(path, &handle); opened != LoadStatus::kOk) return opened;
  const OpenFile file(files, handle);

  std::uint64_t size = 0;
  if (const LoadStatus sized = files.Size(file.handle(), &size); sized != LoadStatus::kOk) return sized;
  // Texts are addressed with 32-bit offsets, and the Windows API sizes files
  // in 32 bits: a larger file fails whole rather than loading in part.
  if (size > UINT32_MAX || size > SIZE_MAX) return LoadStatus::kTooLarge;

  ByteBuffer buffer;
  if (!buffer.Allocate(static_cast<std::size_t>(size))) return LoadStatus::kOutOfMemory;
  if (const LoadStatus read = files.ReadAll(file.handle(), buffer.data(), buffer.size()); read != LoadStatus::kOk) {
    return read;
  }
  *out = std::move(buffer);
  return LoadStatus::kOk;
}

}  // namespace talvane
