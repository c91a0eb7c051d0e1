#include <sys/random.h>
#include <time.h>  // NOLINT(modernize-deprecated-headers): clock_gettime is POSIX, declared here
#include <unistd.h>

#include "platform/random_seed.h"

namespace talvane {

bool SystemRandomBytes(unsigned char* bytes, std::size_t size) noexcept {
  // Never blocks: early in boot, with the pool not yet ready, the caller's
  // fallback serves instead.
  return ::getrandom(bytes, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}

std::uint64_t ProcessEntropy() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
         (static_cast<std::uint64_t>(now.tv_sec) << 20);
}

}  // namespace talvane
