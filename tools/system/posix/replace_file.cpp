// WriteFileReplacing on POSIX: mkstemp beside the target, write, fsync, rename.
// The new file gets the old one's permissions, or those a new file gets
// under the umask.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "system/replace_file.h"

namespace talvane_cli {
namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

std::optional<std::string> WriteFileReplacing(const std::string& path, std::string_view bytes) {
  std::string temporary = path + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return "cannot create a temporary file beside " + Quoted(path) + ": " + std::strerror(errno);
  temporary.assign(name.data());
  const auto fail = [&](const std::string& what) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    return what + ": " + std::strerror(error);
  };

  mode_t mode;
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) return fail("cannot set the permissions of " + Quoted(temporary));

  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write " + Quoted(temporary));
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  if (fsync(fd) != 0) return fail("cannot write " + Quoted(temporary));
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return "cannot write " + Quoted(temporary) + ": " + std::strerror(error);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return "cannot rename " + Quoted(temporary) + " to " + Quoted(path) + ": " + std::strerror(error);
  }
  return std::nullopt;
}

}  // namespace talvane_cli
