#include "system/standard_streams.h"

#include <sys/stat.h>

namespace talvane_cli {

// POSIX streams never translate line ends.
void UseBinaryStandardStreams() noexcept {}

bool IsFifo(const std::string& path) noexcept {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace talvane_cli
