// How many file descriptors the process holds: a load, failed or not, must
// leave the count as it found it.
#pragma once

#include <filesystem>

namespace talvane_test {

// The entries of /proc/self/fd (Linux); the listing's own descriptor is
// counted every time alike.
inline int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

}  // namespace talvane_test
