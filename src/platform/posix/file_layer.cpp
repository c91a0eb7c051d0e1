// The POSIX file layer.
//
// Only regular files load. A FIFO, socket or device is refused before it is
// opened where stat can tell, and the file is opened non-blocking all the
// same, so that a FIFO swapped in meanwhile cannot stall the open; fstat on
// the open descriptor then has the last word.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_layer.h"

namespace talvane {
namespace {

LoadStatus StatusFromOpenErrno(int error) noexcept {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return LoadStatus::kNotFound;
    case EACCES:
    case EPERM: return LoadStatus::kNoPermission;
    case ENXIO:  // a socket, or a device without its driver
    case ENODEV: return LoadStatus::kNotRegularFile;
    case EFBIG:
    case EOVERFLOW: return LoadStatus::kTooLarge;
    case ENOMEM: return LoadStatus::kOutOfMemory;
    default: return LoadStatus::kOpenError;
  }
}

class PosixFileLayer final : public FileLayer {
 public:
  LoadStatus Open(const char* path, Handle* file) noexcept override {
    struct stat info {};
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode)) return LoadStatus::kNotRegularFile;
    int fd;
    do {
      fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return StatusFromOpenErrno(errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return LoadStatus::kNotRegularFile;
    }
    *file = fd;
    return LoadStatus::kOk;
  }

  LoadStatus Size(Handle file, std::uint64_t* size) noexcept override {
    struct stat info {};
    if (::fstat(static_cast<int>(file), &info) != 0 || info.st_size < 0) return LoadStatus::kReadError;
    *size = static_cast<std::uint64_t>(info.st_size);
    return LoadStatus::kOk;
  }

  LoadStatus ReadAll(Handle file, char* into, std::size_t size) noexcept override {
    const int fd = static_cast<int>(file);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd, into + done, size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return LoadStatus::kReadError;  // an error, or the file shrank
      done += static_cast<std::size_t>(got);
    }
    // One more byte would mean the file grew after its size was taken:
    // loading the first part of it would report success for a text cut
    // anywhere, so that is a failure too.
    char extra;
    ssize_t got;
    do {
      got = ::read(fd, &extra, 1);
    } while (got < 0 && errno == EINTR);
    return got == 0 ? LoadStatus::kOk : LoadStatus::kReadError;
  }

  void Close(Handle file) noexcept override { ::close(static_cast<int>(file)); }
};

}  // namespace

FileLayer& SystemFileLayer() noexcept {
  static PosixFileLayer layer;
  return layer;
}

}  // namespace talvane
